// Steps 1.14.0101.01 to 1.14.0302.02.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

QVector<Step> stepsThrough1403() {
    return {};
}

} // namespace tarvik::schema
