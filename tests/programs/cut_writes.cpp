// Writes one file of a kind that the library saves, perhaps under a limit of the file size, or reads one back and
// prints what it holds, for scripts/fault-writes, which cuts each write at many points.
//   velmora-cut-writes IMAGE write KIND VARIANT PATH [LIMIT [survive]]
//   velmora-cut-writes IMAGE read KIND PATH
// KIND is page, template, zones, settings or pdf. VARIANT (1, 2, ...) changes what is written, so that an earlier file
// and a new one read differently. With LIMIT the write may not make a file larger than LIMIT bytes: the process is
// ended at the limit, as a full quota ends it, or with "survive" the write fails there. A write exits with 0 when it
// succeeded and 1 when it failed; a read prints one line and exits with 0, or with 1 for a file that it cannot read.
#include <velmora/velmora.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kFailed = 1, kUsage = 2;
constexpr const char* kSettingName = "Kernel.DTxt.txt.Title";

bool Ok(RECERR result, const char* what) {
  if (!REC_FAILED(result)) return true;
  std::fprintf(stderr, "velmora-cut-writes: %s: %08X\n", what, static_cast<unsigned>(result));
  return false;
}

// The limit starts with the write itself, so that starting the library and reading the image are not cut.
void LimitFileSize(const char* limit, bool survive) {
  if (!limit) return;
  if (survive) std::signal(SIGXFSZ, SIG_IGN);
  rlimit bounds;
  getrlimit(RLIMIT_FSIZE, &bounds);
  bounds.rlim_cur = std::strtoull(limit, nullptr, 10);
  setrlimit(RLIMIT_FSIZE, &bounds);
}

// Zones that differ from one variant to the next in number and place.
bool AddZones(HPAGE page, int variant) {
  for (int i = 0; i < variant + 1; ++i) {
    ZONE zone;
    std::memset(&zone, 0, sizeof zone);
    zone.rect = {20 + 10 * i, 20 + 40 * i, 300 + 7 * variant, 50 + 40 * i};
    zone.type = ZT_FLOW;
    if (!Ok(kRecInsertZone(page, II_CURRENT, &zone, i), "zone")) return false;
  }
  return true;
}

// A template with a text anchor and a bitmap anchor, and zones.
bool PrepareTemplate(HPAGE page, int variant) {
  if (!AddZones(page, variant)) return false;
  const RECT title = {20, 20, 220 + 10 * variant, 80};
  int count = 0;
  return Ok(kRecInsertAnchorZone(0, page, ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), "text anchor") &&
         Ok(kRecGetZoneCount(page, &count), "zones") &&
         Ok(kRecSetAnchorText(page, count - 1, variant == 1 ? u"Velmora" : u"Velmora pages"), "anchor text") &&
         Ok(kRecInsertAnchorZone(0, page, ANCHOR_CONTENT_BITMAP, ANCHOR_TYPE_POSITIONAL, -1), "bitmap anchor") &&
         Ok(kRecUpdateAnchorZone(0, page, II_CURRENT, &title, count), "bitmap");
}

// A value of its own for each variant, long enough that the file has room for cuts.
std::string SettingValue(int variant) {
  std::string value = "Title " + std::to_string(variant);
  while (value.size() < 4000) value += " and " + std::to_string(value.size() * variant);
  return value;
}

RECERR Write(HPAGE page, const std::string& kind, int variant, const char* path, const char* limit, bool survive) {
  HSETTING setting = nullptr;
  if (kind == "page" && !AddZones(page, variant)) return API_PARAMETER_ERR;
  if (kind == "zones" && !AddZones(page, variant)) return API_PARAMETER_ERR;
  if (kind == "template" && !PrepareTemplate(page, variant)) return API_PARAMETER_ERR;
  if (kind == "settings") {
    INTBOOL exists = 0;
    if (!Ok(kRecSettingGetHandle(nullptr, kSettingName, &setting, &exists), kSettingName)) return API_PARAMETER_ERR;
    if (!Ok(kRecSettingSetString(0, setting, SettingValue(variant).c_str()), kSettingName)) return API_PARAMETER_ERR;
  }
  if (kind == "pdf" && !Ok(kRecSetDTXTFormat(0, DTXT_PDFIOT), "format")) return API_PARAMETER_ERR;

  LimitFileSize(limit, survive);
  if (kind == "page") {
    kRecSetSerializationFlag(page, SERIALIZE_LETTERS, 1);
    const RECERR created = kRecCreatePageFile(0, page, path);
    return REC_FAILED(created) ? created : kRecClosePageFile(0, page);
  }
  if (kind == "template") return kRecSaveFormTemplateU8(0, page, path);
  if (kind == "zones") return kRecSaveZonesU8(page, path);
  if (kind == "settings") return kRecSaveSettingsU8(0, path);
  if (kind == "pdf") return kRecConvert2DTXTU8(0, &page, 1, path);
  return API_PARAMETER_ERR;
}

// The texts written here are ASCII.
std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (const WCHAR* c = text; *c; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// The user zones of a page, one rectangle after the other.
std::string ZonesOf(HPAGE page) {
  int count = 0;
  if (REC_FAILED(kRecGetZoneCount(page, &count))) return "no zones";
  std::string text = std::to_string(count) + " zones";
  for (int i = 0; i < count; ++i) {
    ZONE zone;
    if (REC_FAILED(kRecGetZoneInfo(page, II_CURRENT, &zone, i))) return text + " unreadable";
    text += " " + std::to_string(zone.rect.left) + "," + std::to_string(zone.rect.top) + "," +
            std::to_string(zone.rect.right) + "," + std::to_string(zone.rect.bottom);
  }
  return text;
}

bool Read(HPAGE blank, const std::string& kind, const char* path, std::string* found) {
  if (kind == "page") {
    HPAGE page = nullptr;
    if (!Ok(kRecOpenPageFileX(0, path, &page, PAGEFILE_READONLY | PAGEFILE_LOADALL), "page file")) return false;
    IMG_INFO info;
    const bool read = Ok(kRecGetImgInfo(0, page, II_CURRENT, &info), "image");
    *found = ZonesOf(page) + " on " + std::to_string(info.Size.cx) + "x" + std::to_string(info.Size.cy);
    kRecFreeImg(page);
    return read;
  }
  if (kind == "zones" || kind == "template") {
    if (!Ok(kRecLoadZonesU8(blank, path), "zone file")) return false;
    *found = ZonesOf(blank);
    if (kind == "zones") return true;
    HFORMTEMPLATE form = nullptr;
    if (!Ok(kRecLoadFormTemplateU8(0, &form, path), "template")) return false;
    kRecFreeFormTemplate(form);
    WCHAR* text = nullptr;
    int count = 0;
    kRecGetZoneCount(blank, &count);
    for (int i = 0; i < count; ++i) {
      int content = -1, type = -1;
      if (REC_FAILED(kRecGetAnchorInfo(blank, i, &content, &type))) continue;
      *found += " anchor " + std::to_string(content);
      if (content == ANCHOR_CONTENT_TEXT && !REC_FAILED(kRecGetAnchorText(blank, i, &text))) {
        *found += " " + Narrow(text);
        kRecFree(text);
      }
    }
    return true;
  }
  if (kind == "settings") {
    if (!Ok(kRecLoadSettingsU8(0, path), "settings file")) return false;
    HSETTING setting = nullptr;
    INTBOOL exists = 0;
    const WCHAR* value = nullptr;
    if (!Ok(kRecSettingGetHandle(nullptr, kSettingName, &setting, &exists), kSettingName) ||
        !Ok(kRecSettingGetUString(0, setting, &value), kSettingName)) {
      return false;
    }
    *found = Narrow(value);
    *found = found->substr(0, 8) + " of " + std::to_string(found->size());
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: velmora-cut-writes IMAGE write KIND VARIANT PATH [LIMIT [survive]]\n"
                 "       velmora-cut-writes IMAGE read KIND PATH\n");
    return kUsage;
  }
  const std::string action = argv[2], kind = argv[3];
  if (!Ok(kRecInitU8("Velmora", "CutWrites"), "start")) return kFailed;
  HPAGE page = nullptr;
  int status = kFailed;
  if (Ok(kRecLoadImgFU8(0, argv[1], &page, 0), argv[1])) {
    if (action == "write" && argc >= 6) {
      const char* limit = argc >= 7 ? argv[6] : nullptr;
      const bool survive = argc >= 8 && std::strcmp(argv[7], "survive") == 0;
      status = Ok(Write(page, kind, std::atoi(argv[4]), argv[5], limit, survive), "write") ? 0 : kFailed;
    } else if (action == "read") {
      std::string found;
      status = Read(page, kind, argv[4], &found) ? 0 : kFailed;
      std::printf("%s\n", status == 0 ? found.c_str() : "unreadable");
    } else {
      status = kUsage;
    }
  }
  kRecFreeImg(page);
  kRecQuit();
  return status;
}
