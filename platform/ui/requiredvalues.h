#pragma once

// A value a save requires, with the words its absence gives: an editor's list of them, in its
// order, is told by DocumentForm (addRequiredValues, RequiredValuesFilled); a site's own lists
// stand in its profile.

namespace tarvik {

struct RequiredValue {
    const char* field;   // the field's name
    const char* message; // UTF-8, shown when the value is empty after trimming
};

} // namespace tarvik
