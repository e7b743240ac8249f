// CPage: one page in memory, and the object behind every HPAGE.
//
// A member that changes the page takes the page's lock for its run. When that lock stays with another thread for a
// whole waiting slice, the member throws IMG_LOCKED_ERR, which the frame of the exported call returns. A member that
// answers false or null on failure has recorded the reason as the thread's last error.
//
// Zones, lines, frames and letters are in pixels of the OCR image. A pointer, reference or span into the page is valid
// until the list that it belongs to is edited.
//
// The state itself is in page/page_state.h, which only this layer includes.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "page/page_flags.h"
#include "page/page_types.h"
#include "page/zones/attribute_map.h"

// What a handle points to: a CPage* converts to an HPAGE by itself, and CPageRef leads back.
struct RECPAGESTRUCT {};

namespace velmora {

// An entry of the user zones is null between ReAllocUserZoneBuffer and SetUserZone.
using ZoneVector = std::vector<std::unique_ptr<CZone>>;
// How the skew step moved the pixels, which the zones and letters then follow.
enum class SkewRotation;

inline constexpr int kSlopeNotMeasured = 0x7FFFFFFF;
inline constexpr float kGradientNotMeasured = 3.40282346638528859812e+38f;
inline constexpr COLORREF kNoPageColor = 0x80000000;
inline constexpr FILLINGMETHOD kFillingMethodNotDetected{19};
inline constexpr unsigned kDefaultPageDescriptor = 0x10101;  // one column, no tables, no graphics

class CPage : public RECPAGESTRUCT {
 public:
  // ---- Life and identity ----

  // An empty page. Its image settings are those of the thread's collection, or else the built-in ones.
  CPage() : CPage(true) {}
  explicit CPage(bool read_settings);
  // The page in a page file (or in a serialized page image). Throws a RECERR.
  CPage(const char* path, bool read_only, bool load_all);
  // A page parked in a page store: its file is opened by the first CheckHandle.
  explicit CPage(const char* path);
  // An independent copy, without a page file; `format_only` copies the images without pixels. Throws a RECERR.
  CPage(const CPage* source, bool format_only);
  // Saves the changes to an open page file first.
  virtual ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // Null when memory runs out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  static constexpr int GetVersion() { return 1500; }
  HPAGE Handle() const { return const_cast<CPage*>(this); }
  unsigned GetInstanceID() const;

  // The image file that the page was loaded from, and its number there. Null or empty clears both.
  bool SetPathName(const char* path, int page);
  bool GetPathName(const char** path, int* page) const;
  const char* GetPathName() const;  // null for none
  int GetPage() const;
  bool SetTemplateName(const char* name);
  const char* GetTemplateName() const;  // null for none

  PageState& State() const { return *state_; }

  // ---- Records of higher layers ----
  // A page holds at most one record of each type (engine data, a skew record...). They are destroyed with the page,
  // newest first and before its own parts, and neither copied nor saved. A record may not outlive its module.

  template <class Record>
  Record* FindRecord() const {
    return static_cast<Record*>(FindErased(typeid(Record)));
  }
  // Makes a value-initialised one when there is none.
  template <class Record>
  Record& GetRecord() const {
    if (Record* record = FindRecord<Record>()) return *record;
    return *static_cast<Record*>(AddErased(typeid(Record), std::make_shared<Record>()));
  }
  // The pointer brings its deleter along. Null removes the record.
  template <class Record>
  void SetRecord(std::shared_ptr<Record> record) {
    ReplaceErased(typeid(Record), std::move(record));
  }
  template <class Record>
  void DropRecord() {
    ReplaceErased(typeid(Record), nullptr);
  }

  // ---- Handles (see CPageRef) ----

  static CPage* CheckHandle(HPAGE handle);           // loads a parked page
  static CPage* CheckPageOrPageStore(HPAGE handle);  // leaves it parked
  static CPage* CheckPageAll(HPAGE handle) { return CheckPageOrPageStore(handle); }
  static CPage* CheckOnlyPageStore(HPAGE handle);  // only a page with a page file
  // The reference word: twice the number of guards, plus 1 once deletion is requested. Both return the new word.
  int IncRef();
  int DecRef();
  void SetDel();
  // True when at most one guard holds the page; no guard of any page then comes or goes until UnBlock.
  bool Block() const;
  void UnBlock() const;

  // ---- Locks (PageLock, below, is the scoped form) ----

  bool Lock() const;   // recursive
  int Unlock() const;  // returns the holds left
  // For a caller that holds the global mutex (CCrS); neither waits nor wakes.
  bool TryLock(uint64_t thread) const;
  int UndoLock() const;
  uint64_t GetTid() const;  // the holder, or 0
  // PageLockLoan, below, is the scoped form.
  bool LendLock(uint64_t holder, uint64_t guest) const;
  void EndLockLoan(uint64_t guest) const;
  // Leaves the page locked to a guest that its holder gave up waiting for, until the guest's loan ends.
  bool HandOverLock(uint64_t guest) const;
  // Drops what a thread holds on the page's images.
  void UnlockThreadLocks(uint64_t thread);
  static bool Wait(CCrS& held, unsigned milliseconds);
  static void Broadcast();

  // These take the page and the image of a slot (or II_NOISEMAP) together; an empty slot leaves only the page held.
  // The caller releases them, with Unlock and CImage::UnlockBitmapFor.
  RECERR LockPageAndImage(IMAGEINDEX ii) const;
  RECERR LockPageAndImage(IMAGEINDEX ii, bool write) const;
  // Tells whether the image was taken. The page is held either way, unless the index is bad or the wait ran out.
  bool TryLockPageAndImage(IMAGEINDEX ii) const;
  // The page and, once each, the images of the slot and of those derived from it.
  RECERR LockPageAndImageAfter(IMAGEINDEX ii) const;
  void UnLockPageAndImageAfter(IMAGEINDEX ii) const;
  // Leaves only the image held.
  CImage* LockAndGetImage(IMAGEINDEX ii, bool write) const;

  // ---- Flags. Reading them never waits. ----

  void SetPageFlag(PageFlag flag, bool on);
  bool GetPageFlag(PageFlag flag) const;
  void SetMoreFlag(MoreFlag flag, bool on);
  bool GetMoreFlag(MoreFlag flag) const;
  void SetSFlags(SerializationFlag flag, bool on);
  bool GetSFlags(SerializationFlag flag) const;
  void SetDataStreamFlag(StreamFlag flag, bool on);
  bool GetDataStreamFlag(StreamFlag flag) const;
  bool Has(PageFlag flag) const { return GetPageFlag(flag); }
  bool Has(MoreFlag flag) const { return GetMoreFlag(flag); }
  void SetPreprocFlags(uint32_t mask, uint32_t value);  // Preproc::
  uint32_t GetPreprocFlags(uint32_t mask) const;
  uint32_t SetChanged(uint32_t mask, uint32_t value) const;  // Changed::; returns the former word
  uint32_t GetChanged(uint32_t mask) const;
  uint32_t GetLoaded(uint32_t mask) const;  // NotLoaded::; a set bit means still in the page file
  void OnPageChanged();
  void SetUnUs1(uint16_t value);
  bool GetUnUs1() const;
  bool ImgProtected() const;
  bool TxtProtected() const;

  // ---- Image slots. One image may stand in several. ----

  // Null for an empty slot. The background layer may be hidden, or stand in for the current image.
  CImage* GetImage(IMAGEINDEX ii) const;
  // Makes the black-and-white, thumbnail or output image when its slot is empty.
  CImage* CreateImage(IMAGEINDEX ii);
  // Builds the slot's bitmap anew, with its pixels unset.
  bool Create(IMAGEINDEX ii, SIZE size, SIZE resolution, uint16_t bits_per_pixel);
  // The page takes over an image made with `new`, or puts one of its own into a further slot. An original becomes the
  // current image too. When the image is refused, the first form leaves it with the caller and the second deletes it.
  bool Attach(IMAGEINDEX ii, CImage* image);
  bool Attach(IMAGEINDEX ii, std::unique_ptr<CImage> image);
  // Take an image out of every slot that holds it.
  std::unique_ptr<CImage> Detach(IMAGEINDEX ii);
  std::unique_ptr<CImage> Detach(CImage* image);
  // `delete_data_stream` counts for the original only.
  bool DropImage(IMAGEINDEX ii, bool delete_data_stream = true);
  bool DropOriginalImage(bool delete_data_stream);
  // Gives the slot an image of its own and drops those derived from it.
  bool DropImageAfter(IMAGEINDEX ii);
  // Gives the slot its own copy of an image that it shares with the slot that it derives from.
  bool SeparateImage(IMAGEINDEX ii);
  // Frees the pixels of every image, the noise map's too, and keeps their descriptions: sizes, resolutions, depths and
  // the page's geometry still answer, but nothing can be drawn or read from the images again. For a page that is only
  // kept to be written later in a format of letters and zones. False, and nothing freed, for a page with a page file.
  bool ReleasePixels();
  bool IsPalette(IMAGEINDEX ii) const;
  bool SetPalette(IMAGEINDEX ii, const uint8_t* palette);  // 256 RGB triples
  bool GetPalette(IMAGEINDEX ii, uint8_t* palette) const;
  uint8_t* GetLineAddress(IMAGEINDEX ii, int line) const;
  // The page takes the map over; null removes it.
  RECERR SetNoiseMap(CImage* map);
  CImage* GetNoiseMap() const;
  bool IsBloodChild(const CImage* image) const;
  // Keeps a share of the open source file; the pointer's deleter closes it.
  bool AttachHIMGF(std::shared_ptr<tagIMGFILEHANDLE> file);
  const std::shared_ptr<tagIMGFILEHANDLE>& GetHIMGF() const;
  // Grows the current and the black-and-white image to the right and downward, and fills what is new.
  RECERR Enlarge(SIZE size, uint8_t red, uint8_t green, uint8_t blue);

  // ---- The OCR image ----

  bool CreateOCRImg();
  // Works out the scale from the current to the OCR image; `rescale` makes zones, lines and letters follow a change.
  void SetEnhRatePre2Ocr(bool rescale);
  float GetEnhRatePre2Ocr() const;
  bool IsScreenCapture();
  // An area of the black-and-white image, turned, and without the handprint of the extra image.
  bool CreateMachineprintVerticalTempBWImg(CImage& target, const RECT& area, IMG_ROTATE turn) const;
  // A page of the handprint alone, with the same OCR zones; null without an extra image.
  std::unique_ptr<CPage> SeparateHPAGEAutoHandprintProcess() const;

  // ---- Coordinates: of the original (Or), the current (Pre) and the OCR image (Ocr), and twips ----
  // Points are converted in place, and an output may be the input. A matrix is eight coefficients (TransformMatrix);
  // null stands for the page's, which leads from the original to the current image.

  void TransOr2Pre(const double* matrix, bool centre, double& x, double& y) const;
  void TransPre2Or(const double* matrix, bool centre, double& x, double& y) const;
  void TransPre2Ocr(double& x, double& y) const;
  void TransOcr2Pre(double& x, double& y) const;
  // `clip` keeps the points within `bounds`, or else within the target image.
  RECERR TransOr2Pre(POINT* points, int count, const double* matrix = nullptr, const SIZE* bounds = nullptr,
                     bool clip = true, bool centre = true) const;
  RECERR TransPre2Or(POINT* points, int count, const double* matrix = nullptr, const SIZE* bounds = nullptr,
                     bool clip = true, bool centre = true) const;
  RECERR TransPre2Ocr(POINT* points, int count) const;
  RECERR TransOcr2Pre(POINT* points, int count) const;
  RECERR TransOr2Ocr(POINT* points, int count) const;
  RECERR TransOcr2Twips(POINT* points, int count) const;
  RECERR TransTwips2Ocr(POINT* points, int count) const;
  RECERR TransOr2Pre(const RECT& in, RECT& out) const;
  RECERR TransPre2Or(const RECT& in, RECT& out) const;
  RECERR TransPre2Ocr(const RECT& in, RECT& out) const;
  RECERR TransOcr2Pre(const RECT& in, RECT& out) const;
  RECERR TransOr2Ocr(const RECT& in, RECT& out) const;
  RECERR TransOcr2Twips(const RECT& in, RECT& out) const;
  RECERR TransTwips2Ocr(const RECT& in, RECT& out) const;
  RECERR TransOr2Pre(const SIZE& in, SIZE& out) const;
  RECERR TransPre2Or(const SIZE& in, SIZE& out) const;
  RECERR TransPre2Ocr(const SIZE& in, SIZE& out) const;
  RECERR TransOcr2Pre(const SIZE& in, SIZE& out) const;
  RECERR TransOcr2Twips(const SIZE& in, SIZE& out) const;
  RECERR TransTwips2Ocr(const SIZE& in, SIZE& out) const;
  bool NeedTransfrom(IMAGEINDEX a, IMAGEINDEX b) const;
  // Appends the eight coefficients of a further change of the current image.
  void AdjustTransformMatrix(const double* further);
  // Appends a straightening that the matrix cannot describe, made by `correction` (from the new current image to the
  // one before, with its page shape) after the matrix was `before` and AdjustTransformMatrix took its planar part.
  void AddWarp(const CTransform& correction, const double* before);
  double* GetTransformMatrix() const;
  TrInfo GetTransfromInfo() const;
  // The orientation of the source image; `combine` adds the rotation of the current image.
  IMG_ROTATE GetDataStreamRotation(bool combine) const;
  void DeskewLetters(const POINT* slope, int min_slope, SkewRotation rotation);

  // ---- Image settings and measurements ----

  // Takes the image settings from the thread's collection, and tells whether any changed.
  bool SetPreprocSettings();
  int GetFaxCorrection() const;
  void SetFaxCorrection();
  int GetInversion() const;
  void SetInversion(int inverted);
  // These three are masks of Preproc::, unshifted. SetBookSide only adds bits.
  uint32_t GetBookSide() const;
  void SetBookSide(uint32_t side);
  uint32_t GetFilterType() const;
  void SetFilterType(uint32_t type);
  uint32_t GetOcrRes() const;
  void SetOcrRes(uint32_t resolution);
  IMG_RESENH GetResEnh() const;
  void SetResEnh(IMG_RESENH mode);
  bool GetResEnhBW() const;
  void SetResEnhBW(bool enabled);
  int GetBinMode() const;
  int GetSecondaryBinMethod() const;
  int GetThreshold() const;
  int GetBrightness() const;
  int GetTradeOff() const;
  // The weights sum to about 256. True when they are not the neutral ones.
  bool GetDropOutColorWeights(int* red, int* green, int* blue) const;
  void SetDropOutColorWeights(int red, int green, int blue);
  int GetDespeckle() const;
  void SetDespeckle(int on);  // off also ends the two below
  int GetDithering() const;
  int GetLargeNoiseDespeckle() const;
  int GetDownsample() const;
  uint16_t GetXHeight() const;
  void SetXHeight(uint16_t height);
  SIZE GetOriginalSize() const;
  SIZE GetOriginalDPI() const;
  void GetOriginalImgInfo(_IMG_INFO* info) const;
  SIZE GetActOriginalDPI() const;
  void SetActOriginalDPI(SIZE resolution);
  int GetEstimatedDPI() const;
  void SetEstimatedDPI(int resolution);
  // Gives the current image another resolution, and the other images theirs in proportion.
  void SetImgResolution(SIZE resolution, bool estimated);
  IMF_TYPE GetImfType() const;
  void SetImfType(IMF_TYPE type);
  IMG_ROTATE GetOrientation() const;
  bool SetOrientation(IMG_ROTATE orientation);  // true when it swapped the original's width and height
  IMG_ROTATE GetRotation() const;
  // The low bits count clockwise quarter turns; bit 7 mirrors.
  void AdjustRotation(uint8_t turn);
  int GetSlope() const;
  void AdjustSlope(int added);
  int GetActSlope() const;
  void SetActSlope(int slope);
  float GetPageGradient() const;
  void SetPageGradient(float gradient);
  COLORREF GetTransparentColor() const;
  COLORREF SetTransparentColor(COLORREF color);  // returns the former
  COLORREF GetPageColor() const;
  COLORREF SetPageColor(COLORREF color);  // returns the former
  FILLINGMETHOD GetDetectedFM() const;
  void SetDetectedFM(FILLINGMETHOD method);
  unsigned GetPageDescriptor() const;
  void SetPageDescriptor(unsigned descriptor);

  // ---- Zone lists. Reading takes no lock; a zone that is handed in is copied. ----

  const ZoneVector& UserZones() const;
  const ZoneVector& OCRZones() const;
  int UserZoneCount() const;
  int OCRZoneCount() const;
  CZone* UserZone(int i) const;  // null for a bad index
  CZone* OCRZone(int i) const;   // likewise
  CZone* UZone(int i) const { return UserZone(i); }
  CZone* OZone(int i) const { return OCRZone(i); }
  // `i` runs from 0 to the count, which appends.
  bool InsertUserZone(int i, const CZone& zone);
  bool InsertUserZone(int i, const _ZONE& zone);
  bool InsertOCRZone(int i, const CZone& zone);
  bool InsertOCRZone(int i, const _ZONE& zone);
  bool DeleteUserZone(int i);
  // Deletes at once every user zone marked in `doomed`, which has an entry for each; links to them are dropped.
  void DeleteUserZones(const std::vector<bool>& doomed);
  bool DeleteOCRZone(int i);
  void SwapUserZones(int a, int b);
  void SwapOCRZones(int a, int b);
  // The zone keeps its id.
  void SetUserZone(int i, const CZone& zone);
  void SetUserZone(int i, const _ZONE& zone);
  void SetOCRZone(int i, const CZone& zone);
  void SetOCRZone(int i, const _ZONE& zone);
  bool FreeUserZoneBuffer();
  bool FreeOCRZoneBuffer();
  bool ReAllocUserZoneBuffer(int count);  // new entries are null
  void OnUserZoneChanged(bool edited_by_caller);
  void OnOCRZoneChanged(bool refresh_output);
  int CreateZoneId();
  // Hide the OCR zones that are flagged to be left out from the engines, and bring them back.
  void SelectZonesForRec();
  void RestoreZonesAfterRec();
  bool DoNotImgCopyZoneAutoHandprintProcess(int i) const;
  // The T zones: a snapshot of the OCR zones.
  void CopyOCRZones2TZone();
  void FreeTZoneBuffer();
  const ZoneVector& TZones() const;
  void SetTZoneFM(int i, FILLINGMETHOD method) const;
  void SetTZoneRM(int i, RECOGNITIONMODULE module) const;
  RECERR CopyOCRZonesToUserZones();
  // Scales the zones to this page's resolution; `clip` cuts them at its edges.
  bool CopyUserZones(CPage* source, bool clip);

  // ---- Zone geometry ----

  void SetUserZoneRect(int i, const RECT& rect);
  void SetOCRZoneRect(int i, const RECT& rect);
  // A new bounding box; a table follows.
  bool ResizeUserZone(int i, const RECT& rect);
  bool ResizeOCRZone(int i, const RECT& rect);
  bool AddUserZoneRect(int i, const RECT& rect);
  bool AddOCRZoneRect(int i, const RECT& rect);
  bool AddUserZoneRectPizzaBox(int i, const RECT& rect);
  bool AddOCRZoneRectPizzaBox(int i, const RECT& rect);
  bool SubUserZoneRect(int i, const RECT& rect);
  bool SubOCRZoneRect(int i, const RECT& rect);
  // `flags` are those of CZone::SetRects.
  bool SetUserZoneLayout(int i, std::span<const RECT> rects, unsigned flags = 0);
  bool SetOCRZoneLayout(int i, std::span<const RECT> rects, unsigned flags = 0);
  bool GetUserZoneByPnt(int* zone, int* rect, POINT point) const;
  bool GetOCRZoneByPnt(int* zone, int* rect, POINT point) const;
  void TransformZones(ZoneList list, double factor);
  void TransformUserZones(double factor) { TransformZones(ZoneList::kUser, factor); }
  void TransformOCRZones(double factor) { TransformZones(ZoneList::kOcr, factor); }
  void RotateUserZones(IMG_ROTATE turn);  // before the images are turned
  bool DeskewUserZones(const POINT* slope, int min_slope, SkewRotation rotation);
  bool ShiftUserZones(int dx, int dy);
  void FaxCorrectionOfUserZones();
  // Cuts the zones at the image's edges (a warning) and deletes those outside it (an error).
  RECERR CropUserZones();

  // ---- Zone properties. An index that names no zone changes nothing. ----

  bool SetUserZoneType(int i, ZONETYPE type);
  void SetUserZoneFM(int i, FILLINGMETHOD method);
  void SetUserZoneFM_Silent(int i, FILLINGMETHOD method);
  void SetUserZoneRM(int i, RECOGNITIONMODULE module);
  void SetUserZoneFilter(int i, CHR_FILTER filter);
  void SetUserZoneUserdata(int i, unsigned data);
  void SetUserZoneChkControl(int i, unsigned control);
  void SetUserZoneChkFn(int i, CHECKWORD_CB function);
  void SetUserZoneChkSect(int i, const char* section);
  void SetUserZoneCBdata(int i, void* data);
  void SetUserZoneParams(int i, const void* data, int size);
  void SetUserZoneSection(int i, uint8_t section);
  void SetUserZoneCharSetMask(int i, unsigned mask);
  void SetUserZoneLang(int i, LANGUAGES first, LANGUAGES second);
  void SetUserZoneColor(int i, uint8_t red, uint8_t green, uint8_t blue);
  void SetUserZoneColor(int i, COLORREF color);
  void SetUserZoneOrder(int i, int order);
  void SetUserZoneReserved(int i, char reserved);
  void SetUserZoneZflags(int i, int mask, bool set);
  void SetDropoutColorZone(int i, bool on);
  RECERR SetUserZoneBarBinary(int i, int binary);
  RECERR SetUserZoneBarTypes(int i, const BAR_ENA types);
  void SetUserZoneFormFieldName(int i, std::u16string_view name);
  void SetUserZoneId(int i, int id);

  bool SetOCRZoneType(int i, ZONETYPE type);
  bool SetOCRZoneFM(int i, FILLINGMETHOD method);
  void SetOCRZoneRM(int i, RECOGNITIONMODULE module);
  void SetOCRZoneRM_Silent(int i, RECOGNITIONMODULE module);
  void SetOCRZoneFilter(int i, CHR_FILTER filter);
  void SetOCRZoneUserdata(int i, unsigned data);
  void SetOCRZoneChkControl(int i, unsigned control);
  void SetOCRZoneChkFn(int i, CHECKWORD_CB function);
  void SetOCRZoneChkSect(int i, const char* section);
  void SetOCRZoneCBdata(int i, void* data);
  void SetOCRZoneParams(int i, const void* data, int size);
  void SetOCRZoneSection(int i, uint8_t section);
  void SetOCRZoneCharSetMask(int i, unsigned mask);
  void SetOCRZoneLang(int i, LANGUAGES first, LANGUAGES second);
  void SetOCRZoneColor(int i, uint8_t red, uint8_t green, uint8_t blue);
  void SetOCRZoneColor(int i, COLORREF color);
  void SetOCRZoneOrder(int i, int order);
  void SetOCRZoneReserved(int i, char reserved);
  void SetOCRZoneZflags(int i, int mask, bool set);
  void SetOCRZoneFormFieldName(int i, std::u16string_view name);
  void SetOCRZoneUserZoneIndex(int i, int user_zone);
  void SetOCRZoneSeq(int i, uint16_t sequence);
  void SetOCRZoneRegion(int i, POLY_BASE* region);  // borrowed

  // ---- What zones carry ----

  // Comb fields of user zones; -1 is the last zone.
  RECERR CreateCombInfo(int i, bool has_top_border, COMB_SPLITTER_HEIGHT height);
  RECERR DeleteCombInfo(int i);
  bool IsComb(int i) const;
  RECERR GetCombCellCount(int i, int* count) const;
  RECERR SetCombInfo(int i, bool has_top_border, COMB_SPLITTER_HEIGHT height);
  RECERR GetCombInfo(int i, bool* has_top_border, COMB_SPLITTER_HEIGHT* height) const;
  RECERR SetCombCells(int i, std::span<const COMB_CELL_INFO> cells);
  RECERR GetCombCells(int i, std::vector<COMB_CELL_INFO>* cells) const;

  RECERR SetUserZoneAnchorInfo(int i, std::unique_ptr<CAnchor> anchor);
  CAnchor* GetUserZoneAnchorInfo(int i) const;
  RECERR SetUserZoneRefAnchors(int i, REF_ANCHOR_MODE mode, const int* references);
  RECERR SetUserZoneFTEState(int i, FTE_ZONE_STATE state);
  FTE_ZONE_STATE GetUserZoneFTEState(int i) const;
  RECERR SetOCRZoneFTEState(int i, FTE_ZONE_STATE state);
  FTE_ZONE_STATE GetOCRZoneFTEState(int i) const;
  RECERR SetUserZoneAttribute(int i, std::u16string_view key, std::u16string_view value);

  // On success the zone owns the table or form page, which may be the one that it has; null removes it.
  bool AttachTable2UserZone(int i, CTable* table);
  bool AttachTable2OCRZone(int i, CTable* table);
  bool AttachForm2UserZone(int i, CXFFormPage* form);
  bool AttachForm2OCRZone(int i, CXFFormPage* form);
  std::unique_ptr<CTable> UserZoneDetachTable(int i);
  CTable* GetTableInfoFromUserZone(int i) const;
  CTable* GetTableInfoFromOCRZone(int i) const;
  CXFFormPage* GetFormInfoFromUserZone(int i) const;
  CXFFormPage* GetFormInfoFromOCRZone(int i) const;
  int GetUserZoneFormLineCount(int i) const;
  const RLINE* GetUserZoneFormLines(int i) const;
  void SetUserZoneFormLines(int i, std::vector<RLINE> lines);
  // The innermost frame around the zone, or -1.
  int GetOCRZoneParentFrameIndex(int i) const;
  // The tables of the user zones, as binary zone files carry them.
  RECERR SaveTableInfo(File& file, bool selective, unsigned userdata) const;
  RECERR LoadTableInfo(File& file, int first_zone);

  // ---- Form templates ----

  // As the AttributeMap functions.
  RECERR SetTemplateAttribute(std::u16string_view key, std::u16string_view value);
  const std::u16string* GetTemplateAttribute(std::u16string_view key) const;
  const AttributeMap::value_type* GetNextTemplateAttribute(std::u16string_view key) const;
  const AttributeMap& GetZoneAttributes() const;
  void SetZoneAttributes(const AttributeMap& attributes);
  bool SetBestMatchingFormTemplate(const char* name, int first_value, int second_value);
  void GetBestMatchingFormTemplate(const char** name, int* first_value, int* second_value) const;

  // ---- Rule lines and frames. Index -1 appends, or deletes all. ----

  // The detected ones, which are dropped whenever they no longer fit the image.
  std::span<RLINE> Lines() const;
  int LineCount() const;
  RLINE* Line(int i) const;
  bool InsertLine(int i, const RLINE& line);
  void SetLine(int i, const RLINE& line);
  bool DeleteLine(int i);
  void AttachLines(CPage* source);  // moves them here
  void TransformLines(double factor);
  std::span<CELL_INFO> Frames() const;
  int FrameCount() const;
  CELL_INFO* Frame(int i) const;
  bool InsertFrame(int i, const CELL_INFO& frame);
  void SetFrame(int i, const CELL_INFO& frame) const;
  bool DeleteFrame(int i);
  // Those given by the host.
  std::span<const RLINE> UserLines() const;
  bool InsertUserLine(int i, const RLINE& line);
  void SetUserLine(int i, const RLINE& line) const;
  bool DeleteUserLine(int i);
  std::span<const CELL_INFO> UserFrames() const;
  bool InsertUserFrame(int i, const CELL_INFO& frame);
  void SetUserFrame(int i, const CELL_INFO& frame) const;
  bool DeleteUserFrame(int i);

  // ---- Letters and languages ----

  CLetterCont& GetLetters() const;
  LETTER* GetText(int* count) const;
  // Letters that the host supplies as one more engine's result.
  RECERR StoreLetters(LETTERSTRENGTH strength, IMAGEINDEX ii, int count, const LETTER* letters);
  bool HasStoredLetters(LETTERSTRENGTH strength) const;
  RECERR GetStoredLetters(CLetterCont* out, LETTERSTRENGTH strength) const;
  bool RepaireOCRSpcTop(CLetterCont* letters) const;

  // The page's languages and character tables: made or reset by ChrStrucInit, null before.
  void ChrStrucInit();
  PAGELANGINFO* GetLangInfo() const;
  int* GetEnabledLanguages() const;  // a flag for each language; null without that record
  // The result of the last language detection.
  RECERR GetLanguageStatus() const;
  void SetLanguageStatus(RECERR status);
  // The distinct languages of the zones, ascending.
  bool GetLanguagesFromUserZones(LANGUAGES* languages, int capacity, int* count) const;
  bool GetLanguagesFromOCRZones(LANGUAGES* languages, int capacity, int* count) const;
  void GetOCRZoneLang(int i, LANGUAGES* first, LANGUAGES* second) const;
  void CopyLangDataFrom(const CPage& source);
  // The spell-check handle. The page frees the one that it holds at its end; ReplaceHCHK returns the former.
  HCHK GetHCHK() const;
  HCHK ReplaceHCHK(HCHK handle);

  // ---- Exif information, text rectangles and the classification result ----

  RECSTSSTRUCT* ExifHandle() const;
  void SetExifHandle(std::shared_ptr<RECSTSSTRUCT> tree);
  // The rectangles that the output image takes from the background layer.
  std::span<const RECT> GetTxtRects() const;
  void InitTxtRects();
  // A null or empty project clears the result.
  RECERR SetDCInfo(const WCHAR* project, unsigned confidence, const DCRESULT* classes, int count) const;
  const WCHAR* GetDCProject() const;
  unsigned GetDCConfidence() const;
  int GetDCClassNumber() const;
  const WCHAR* GetDCClassInfo(int i, unsigned* confidence) const;

  // ---- The data stream: the original image as its file held it ----

  // False when the page has an original with pixels that the description does not fit.
  bool AttachDataStream(std::vector<uint8_t> bytes, const COMPRESSED_IMG_INFO& info, IMG_ROTATE rotation,
                        SIZE resolution);
  // The bytes stay the page's; `info` may be null.
  bool GetDataStream(IMAGEINDEX ii, std::span<const uint8_t>* bytes, COMPRESSED_IMG_INFO* info,
                     bool include_save_only) const;
  // SC_NONE when the image cannot be had from the stream. `matrix` (eight coefficients) and `rotation` may be null.
  STREAM_COMPRESSION GetDataStreamCompression(IMAGEINDEX ii, TrInfo* kind, double* matrix, IMG_ROTATE* rotation,
                                              bool include_save_only) const;
  DataStreamInfo GetDataStreamInfo(bool include_save_only) const;
  SIZE GetDataStreamResolution() const;
  void SetDataStreamResolution(SIZE resolution);
  // Fills the original and the current image where they lack pixels.
  RECERR DecompressDataStream();
  // Decode into a new image; the caller of the first holds the page's lock.
  RECERR DecompressDataStreamI(std::unique_ptr<CImage>& image, bool with_current_rotation);
  RECERR DecompressDataStream2(std::unique_ptr<CImage>& image, bool with_current_rotation);
  RECERR DeleteDataStream();
  void DeleteDataStream2();  // for a caller that holds the original image

  // ---- PDF information ----

  bool isPdfInfo() const;
  PDFINFO* GetPdfInfo() const;
  std::shared_ptr<PDFINFO> CopyPdfInfo() const;
  void SetPdfInfo(std::shared_ptr<PDFINFO> info);
  void AttachPdfInfo(CPage* source);  // shares it
  void DeletePdfInfoAndBGLayer();
  RECERR AttachBgImg(std::unique_ptr<CImage> background);
  int GetPdfGraphicsMode() const;  // PdfGraphicsMode::
  std::span<const RECT> GetPdfGraphicsRects() const;
  void SetPdfGraphicsMode();
  bool PdfModeIsGraphicsonly() const;
  int GetPdfLegalMode() const;
  bool PdfHasInterpolatedBms() const { return Has(PageFlag::kInterpolatedBitmaps); }
  CLetterCont* GetPdfLetters() const;
  CLetterCont* GetPdMergeLetters() const;
  bool isTextualPdf() const { return isPdfInfo() && GetPdfLetters(); }
  bool isTextualPdf_binarization() const;
  bool isOnlyHeaderFooterTxtInPdfInfo() const;
  std::vector<RECT> concatenateBitmapsFromPdfInfo() const;
  TaggedPdfInfo GetTaggedPdfInfo() const;
  void SetTaggedPdfInfo(TaggedPdfInfo tagged);
  // Return the input itself when the original and the OCR image coincide, and else what they wrote to `out`.
  const CLetterCont* TransOr2Ocr_PDFINFO_LETTERS(CLetterCont* out, const CLetterCont& letters) const;
  const PDBITMAP* TransOr2Ocr_PDFINFO_BITMAPS(std::vector<PDBITMAP>* out, int count, const PDBITMAP* bitmaps) const;

  // ---- The page file ----

  bool IsOpened() const;
  const char* GetSerFileName() const;  // null for none
  RECERR OpenFile(const char* path);   // creates it
  RECERR ReOpenFile(const char* path);
  RECERR CloseFile(bool without_saving);
  RECERR SetReadonly(bool read_only);
  RECERR SetCompression(IMF_FORMAT format, int quality);
  // Writes what has changed, of the images up to slot `level`; II_SIZE writes the other parts too.
  RECERR Save(IMAGEINDEX level = II_SIZE);
  RECERR WaitForSave() const { return 0; }
  // Give memory back; what is dropped is read again on first use.
  RECERR Discard(IMAGEINDEX ii);
  RECERR Discard();
  // The accessors call these for a part that is still in the file.
  RECERR LoadAll();
  RECERR LoadUserZones();
  RECERR LoadOCRZones();
  RECERR LoadLines();
  RECERR LoadFrames();
  RECERR LoadExifInfo();
  RECERR LoadTxtRects();
  RECERR LoadDataStream();
  RECERR LoadDCInfo();
  RECERR LoadPdfInfo();
  // The stored pixels of an image that is a description only.
  std::unique_ptr<CImage> Load(const CImage* description, IMAGEINDEX ii);

  // ---- One image with its page attributes, as a serialized page image ----

  RECERR Save(IMAGEINDEX ii, const char* path);
  RECERR SaveEx(IMAGEINDEX ii, File& file);
  RECERR AppendImageTag(IMAGEINDEX ii, File& file);
  RECERR Load(const char* path, int page, IMAGEINDEX ii);
  RECERR LoadEx(File& file, int page, IMAGEINDEX ii);

  // ---- Diagnostics ----

  enum : unsigned { kShowUserZones = 1, kShowOcrZones = 2, kShowLines = 4, kShowFrames = 8 };
  // Draws an image and what lies on it into a new debug window; null when there is no image or no window.
  MANWIN* Display(const char* title, IMAGEINDEX ii, unsigned what) const;

 private:
  void Free();
  void CopyFrom(const CPage& source, bool format_only);
  void* FindErased(const std::type_info& type) const;
  void* AddErased(const std::type_info& type, std::shared_ptr<void> record) const;
  void ReplaceErased(const std::type_info& type, std::shared_ptr<void> record);

  std::unique_ptr<PageState> state_;
};

// Holds a page's lock for a scope. Throws IMG_LOCKED_ERR when it cannot be had.
class [[nodiscard]] PageLock {
 public:
  explicit PageLock(const CPage& page);
  ~PageLock() { page_.Unlock(); }
  PageLock(const PageLock&) = delete;
  PageLock& operator=(const PageLock&) = delete;

 private:
  const CPage& page_;
};

// For a scope, lets the calling thread share the hold that `holder` has on the page, when it has one: the holder has
// handed its work to this thread and waits for it.
class [[nodiscard]] PageLockLoan {
 public:
  PageLockLoan(const CPage& page, uint64_t holder);
  ~PageLockLoan();
  PageLockLoan(const PageLockLoan&) = delete;
  PageLockLoan& operator=(const PageLockLoan&) = delete;

 private:
  const CPage& page_;
  const uint64_t guest_;
  const bool lent_;
};

// The start and stop of the layer. Pages that are still alive at the stop are only logged.
void PageInit();
void PageQuit();
int LivePageCount();

}  // namespace velmora
