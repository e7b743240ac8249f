// Anchors: the marks on a template page by which a filled form is found and registered. An ignore zone owns each.
#pragma once

#include <velmora/letters.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CImage;
struct ANCHORDATA;

// What an anchor consists of.
enum ANCHOR_CONTENT : int { AC_TEXT, AC_BITMAP, AC_BARCODE, AC_LINE, AC_LETTERS, AC_NONE };

// Its role in the search.
enum ANCHOR_TYPE : int {
  AT_POSITIONAL,  // located by its content and combined into matches
  AT_SELECTOR,    // its presence decides whether the template is searched at all
  AT_REFERENCE,   // other zones are placed relative to it
  AT_CHECK,       // checked after the match
};

// Bit numbers.
enum class AnchorFlag {
  kHasRegExp,
  kRecognize,  // when the template is applied, its zone is read like any other
  kMismatch,   // its text does not match its regular expression
  kChecked,    // it has passed the template check and not changed since
};

// The point of a rectangle that stands for the anchor. kAuto is the centre, or with a regular expression, whose match
// varies in length, the top-left corner.
enum class RefPointRule { kAuto, kCentre, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

struct AnchorPoint {
  float x, y;
};

// What all anchors have, and every copy keeps.
struct AnchorProperties {
  static constexpr SIZE kTwips = {1440, 1440};
  static constexpr int kAutomaticDrift = -1;

  RefPointRule refPoint = RefPointRule::kAuto;
  ANCHOR_TYPE type = AT_POSITIONAL;
  uint32_t flags = 0;
  SIZE resolution = kTwips;
  SIZE drift = kTwips;  // how far from its place it may be found, at `resolution`
};

class CAnchor : public AnchorProperties {
 public:
  CAnchor();
  virtual ~CAnchor();

  virtual ANCHOR_CONTENT GetType() const { return AC_NONE; }
  virtual std::unique_ptr<CAnchor> Clone() const { return nullptr; }

  bool GetFlag(AnchorFlag flag) const { return (flags & Bit(flag)) != 0; }
  void SetFlag(AnchorFlag flag, bool on) { flags = on ? flags | Bit(flag) : flags & ~Bit(flag); }

  // The drift follows. These ignore a resolution that is not positive; GetDrift then gives 0.
  void SetResolution(SIZE new_resolution);
  void SetDrift(SIZE new_drift, SIZE at_resolution);
  SIZE GetDrift(SIZE at_resolution) const;
  // An inch, or a thirtieth of one for a check anchor.
  void SetDefaultDrift();

  AnchorPoint GetRefPoint(const RECT& rect) const;
  AnchorPoint GetRefPoint(double x, double y, double width, double height) const;

  std::unique_ptr<ANCHORDATA> data;  // only while a template is searched for (anchor_data.h); never copied

 protected:
  CAnchor(const CAnchor& other);
  CAnchor& operator=(const CAnchor& other);

 private:
  static uint32_t Bit(AnchorFlag flag) { return 1u << (static_cast<unsigned>(flag) % 32); }
};

// An anchor that is found by what it reads as.
class CReadableAnchor : public CAnchor {
 public:
  // Empty when there is none.
  const std::u16string& GetText() const { return text_; }
  const std::u16string& GetRegExp() const { return reg_exp_; }
  int GetMatchResult() const { return match_result_; }

  // An empty text is refused, and an empty expression removes the one there is. Otherwise the new value stays, and the
  // result says what is wrong with it: an expression that does not compile, RE_NOMATCH_WARN, or a text anchor's
  // IMG_SHORTANCHOR_WARN.
  RECERR SetText(std::u16string_view text);
  RECERR SetRegExp(std::u16string_view expression);

 protected:
  CReadableAnchor() = default;
  CReadableAnchor(const CReadableAnchor&) = default;
  CReadableAnchor& operator=(const CReadableAnchor&) = default;

  std::u16string text_;

 private:
  RECERR MatchText();

  std::u16string reg_exp_;
  int match_result_ = 1;  // of the last RE_Match
};

class CLetterAnchor;

class CTextAnchor final : public CReadableAnchor {
 public:
  CTextAnchor();
  explicit CTextAnchor(const CLetterAnchor& source);
  ANCHOR_CONTENT GetType() const override { return AC_TEXT; }
  std::unique_ptr<CAnchor> Clone() const override;
};

// Its text is the value expected.
class CBarcodeAnchor final : public CReadableAnchor {
 public:
  CBarcodeAnchor();
  ANCHOR_CONTENT GetType() const override { return AC_BARCODE; }
  std::unique_ptr<CAnchor> Clone() const override;
};

class CBitmapAnchor final : public CAnchor {
 public:
  CBitmapAnchor();
  explicit CBitmapAnchor(std::unique_ptr<CImage> bitmap);
  CBitmapAnchor(const CBitmapAnchor& other);
  CBitmapAnchor& operator=(const CBitmapAnchor& other);
  ~CBitmapAnchor() override;
  ANCHOR_CONTENT GetType() const override { return AC_BITMAP; }
  std::unique_ptr<CAnchor> Clone() const override;

  std::unique_ptr<CImage> image;  // may be null
};

class CLineAnchor final : public CAnchor {
 public:
  CLineAnchor();
  ANCHOR_CONTENT GetType() const override { return AC_LINE; }
  std::unique_ptr<CAnchor> Clone() const override;
};

// Its drift starts as FindAnchorSurroundings.
class CLetterAnchor final : public CAnchor {
 public:
  explicit CLetterAnchor(std::vector<LETTER> anchor_letters = {});
  ANCHOR_CONTENT GetType() const override { return AC_LETTERS; }
  std::unique_ptr<CAnchor> Clone() const override;

  std::vector<LETTER> letters;
};

// The anchor as a text or barcode anchor; null when it is neither.
inline CReadableAnchor* AsReadable(CAnchor* anchor) { return dynamic_cast<CReadableAnchor*>(anchor); }
inline const CReadableAnchor* AsReadable(const CAnchor* anchor) { return dynamic_cast<const CReadableAnchor*>(anchor); }

// Kernel.Form.FindAnchor.Surroundings, in inches.
double FindAnchorSurroundings();

}  // namespace velmora
