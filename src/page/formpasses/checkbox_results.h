// Carrying the marks of a page's check boxes across recognition.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Parks each check-box letter of the page in the user data of its zone (code in the low 16 bits, the letter's
// uncertainty above), makes the zone one that recognition skips, erases the box from the black-and-white image so
// that it does not disturb the text around it, and drops the letters.
RECERR ImgFormStoreCheckboxInfo(CPage& page);

// After recognition, turns each check-box zone back into one letter: within another zone the letter joins that zone's
// text where it stands (in its line by position, or as a line of its own), and a box outside every other zone becomes
// a zone of its own with its one letter. Always succeeds.
RECERR ImgFormPostProcessCheckboxInfo(CPage& page);

}  // namespace velmora
