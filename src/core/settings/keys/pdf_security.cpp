#include "core/settings/keys/pdf_security.h"

namespace velmora {

CEnumSetting sts_ImfPDFSecurityType("Kernel.Imf.PDF.PDFSecurity.Type", STS_TRANSIENT, 0,
                                    {{"IMF_PDFSECURITY_NONE", 0},
                                     {"IMF_PDFSECURITY_STANDARD", 1},
                                     {"IMF_PDFSECURITY_ENHANCED", 2},
                                     {"IMF_PDFSECURITY_AES", 3},
                                     {"IMF_PDFSECURITY_AES256", 4},
                                     {"IMF_PDFSECURITY_AES256X", 5}});
CBoolSetting sts_ImfPDFSecurityEncryptMetaData("Kernel.Imf.PDF.PDFSecurity.EncryptMetaData", STS_TRANSIENT, true);
CUStringSetting sts_ImfPDFSecurityUserPassword("Kernel.Imf.PDF.PDFSecurity.UserPassword", STS_TRANSIENT);
CStringSetting sts_ImfPDFSecurityUserPassword8Bit("Kernel.Imf.PDF.PDFSecurity.UserPassword8Bit", STS_TRANSIENT);
CUStringSetting sts_ImfPDFSecurityOwnerPassword("Kernel.Imf.PDF.PDFSecurity.OwnerPassword", STS_TRANSIENT);
CStringSetting sts_ImfPDFSecurityOwnerPassword8Bit("Kernel.Imf.PDF.PDFSecurity.OwnerPassword8Bit", STS_TRANSIENT);
CUStringSetting sts_ImfPDFSecurityAppendFromPassword("Kernel.Imf.PDF.PDFSecurity.AppendFromPassword",
                                                     STS_HIDDEN | STS_TRANSIENT);
CStringSetting sts_ImfPDFSecurityAppendFromPassword8Bit("Kernel.Imf.PDF.PDFSecurity.AppendFromPassword8Bit",
                                                        STS_HIDDEN | STS_TRANSIENT);
CUStringSetting sts_ImfPDFSecurityProcessPassword("Kernel.Imf.PDF.PDFSecurity.ProcessPassword", STS_TRANSIENT);
CStringSetting sts_ImfPDFSecurityProcessPassword8Bit("Kernel.Imf.PDF.PDFSecurity.ProcessPassword8Bit", STS_TRANSIENT);
CBoolSetting sts_ImfPDFSecurityEnablePrint("Kernel.Imf.PDF.PDFSecurity.EnablePrint", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableModify("Kernel.Imf.PDF.PDFSecurity.EnableModify", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableCopy("Kernel.Imf.PDF.PDFSecurity.EnableCopy", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableAdd("Kernel.Imf.PDF.PDFSecurity.EnableAdd", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableForms("Kernel.Imf.PDF.PDFSecurity.EnableForms", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableExtract("Kernel.Imf.PDF.PDFSecurity.EnableExtract", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnableAssemble("Kernel.Imf.PDF.PDFSecurity.EnableAssemble", STS_TRANSIENT, false);
CBoolSetting sts_ImfPDFSecurityEnablePrintQ("Kernel.Imf.PDF.PDFSecurity.EnablePrintQ", STS_TRANSIENT, false);
CUStringSetting sts_DTxtPDFAppendFromPassword("Kernel.DTxt.PDF.AppendFromPassword", STS_HIDDEN | STS_TRANSIENT);
CStringSetting sts_DTxtPDFAppendFromPassword8Bit("Kernel.DTxt.PDF.AppendFromPassword8Bit", STS_HIDDEN | STS_TRANSIENT);

}  // namespace velmora
