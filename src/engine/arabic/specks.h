// Specks of a noisy page that the Arabic module reads as letters.
#pragma once

namespace velmora {

class CLetterCont;

// Drops the words of one letter whose box is a speck beside the letters of its line and that the Arabic module
// doubts: dust on a scanned page, read as a dot of a digit or a lone vowel mark.
void DropSpecksReadAsLetters(CLetterCont& letters);

}  // namespace velmora
