#include "core/settings/keys/profiles.h"

namespace velmora {

CEnumSetting sts_profIntent("Profiles.Intent", 0, 0,
                            {{"PI_Default", 0},
                             {"PI_Indexing", 1},
                             {"PI_Archiving", 2},
                             {"PI_UnstructuredText", 3},
                             {"PI_TabulatedData", 4},
                             {"PI_DataExtraction", 5},
                             {"PI_FormatRetention", 6},
                             {"PI_ContentReuse", 7},
                             {"PI_EditableCopy", 8},
                             {"PI_BarcodeReading", 9},
                             {"PI_FormCreation", 10},
                             {"PI_DocClassify", 11},
                             {"PI_MakePDFSearchable", 12},
                             {"PI_SIZE", 13}});
CBoolSetting sts_profSrcPrintedTextOnly("Profiles.Source.PrintedTextOnly", 0, true);
CBoolSetting sts_profSrcRelPages("Profiles.Source.RelatedPages", 0, false);
CEnumSetting sts_profSrcType("Profiles.Source.Type", 0, 0,
                             {{"PST_Default", 0},
                              {"PST_Scanned", 1},
                              {"PST_Camera", 2},
                              {"PST_Screen", 3},
                              {"PST_PDForXPS", 4},
                              {"PST_SIZE", 5}});
CEnumSetting sts_profSrcContent("Profiles.Source.Content", 0, 0,
                                {{"PSC_Default", 0},
                                 {"PSC_GeneralText", 1},
                                 {"PSC_TemplatedForm", 2},
                                 {"PSC_FreeForm", 3},
                                 {"PSC_Tables", 4},
                                 {"PSC_SIZE", 5}});

}  // namespace velmora
