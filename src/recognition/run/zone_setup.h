// What zones need before the engines see them.
#pragma once

namespace velmora {

class CPage;

// Gives each OCR zone a filling method, a filter, an engine, and one of the page's 32 character sets.
void SetUpZones(CPage& page);
// Groups the user zones by filter and dictionary section into the page's character sets.
void SetUpZoneCharSets(CPage& page);

// When the page description asks for no zoning, makes the user zones the OCR zones; false when zones must be located.
// With `check_engine`, that is also so if their engine depends on its own zoning.
bool CopyUserZonesToOCRZones(CPage& page, bool check_engine);

// Makes the rule lines exactly level and upright.
void StraightenPageLines(CPage& page);

}  // namespace velmora
