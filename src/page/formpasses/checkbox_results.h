// Carrying the marks of a page's check boxes across recognition.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Parks each check-box letter of the page in the user data of its zone (code in the low 16 bits, the letter's
// uncertainty above), makes the zone one that recognition skips, erases the box from the black-and-white image so
// that it does not disturb the text around it, and drops the letters.
RECERR ImgFormStoreCheckboxInfo(CPage& page);

}  // namespace velmora
