// Steps 1.14.0503.01 to 1.14.0809.01.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

QVector<Step> stepsThrough1408() {
    return {};
}

} // namespace tarvik::schema
