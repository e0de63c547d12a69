// Steps after 1.12.0731.01. Until they are written one by one, the base scripts hold what they
// create, and the last step (1.14.0809.01, steps_1_14c.cpp) carries the rest of the current schema as
// one layer: the final forms of objects that earlier steps create in a first form. Writing a later
// step moves its part out of the base scripts and out of this layer.
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

// Every step of the client's list now has its own entry; nothing follows the last one.
QVector<Step> laterSteps() {
    return {};
}

} // namespace tarvik::schema
