// The types that CPage names without needing their definitions.
#pragma once

#include <velmora/barcodes.h>
#include <velmora/image_types.h>
#include <velmora/page.h>
#include <velmora/zones.h>

// With a fixed underlying type, these enums are complete here and can be passed by value. The
// structs and classes below are incomplete, so headers can use them only through pointers,
// references and declarations.
enum IMF_FORMAT : int;
enum IMF_TYPE : int;
enum LETTERSTRENGTH : int;
struct CHKSTRUCT;
struct LETTER;
struct RECSTSSTRUCT;
struct tagIMGFILEHANDLE;
using HCHK = CHKSTRUCT*;

namespace velmora {

class CAnchor;
class CCrS;
class CImage;
class CLetterCont;
class CTable;
class CTransform;
class CXFFormPage;
class CZone;
class File;
class MANWIN;
struct HCHR;
struct PageState;
struct PDBITMAP;
struct PDFINFO;
struct POLY_BASE;

using PAGELANGINFO = HCHR;

enum class ZoneList { kUser, kOcr };

}  // namespace velmora
