// Schema steps 1.11.0721.01 to 1.12.0731.01.
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

QVector<Step> stepsThrough1207() {
    QVector<Step> s;
    return s;
}

} // namespace tarvik::schema
