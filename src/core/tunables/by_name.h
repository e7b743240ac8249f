// Tunables by name, across all kinds. Where several kinds have a name, the first of integer, float, double, array,
// list and set member counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class ARRAY_LIST;

inline constexpr char kAmbiguousValues[] = "!Ambiguous Values!";

// Sets every tunable of the name from `text` (see INT_THRESHOLD::set_value; a list gains an item) and its watch flag.
// "mod_INFO_ZEM:name" loads that module first. A `length` other than 0 is that of the name. False when the name is
// unknown or a tunable refuses the text.
bool set_value(const char* name, const char* text, unsigned length = 0, bool watch = false);

// kAmbiguousValues when several tunables have the name. Lists are not searched.
std::optional<std::string> get_value(std::string_view name);
// -1 unless exactly one integer tunable has the name.
int get_int_value(std::string_view name);

// A tunable's value, or for a dotted name that of a setting in the global collection. "%04x,name" formats it.
std::optional<std::string> get_setting_value(std::string_view specification);

// Null, and false, when no list has the name.
ARRAY_LIST* get_list(std::string_view name);
bool clear_list(std::string_view name);

// Returns every tunable to its default.
void default_settings();

// Loads the module with that INFO_ name, so that its tunables and settings exist.
bool PreloadModule(std::string_view name);

// Prints the process id and gives a developer half a minute to attach a debugger.
void attach_debugger();

}  // namespace velmora
