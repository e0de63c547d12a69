// Steps 1.14.0302.03 to 1.14.0502.01.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

QVector<Step> stepsThrough1405() {
    return {};
}

} // namespace tarvik::schema
