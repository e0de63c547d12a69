// Steps after 1.12.0731.01. Until they are written one by one, the base scripts hold what they
// create, and the last step carries the rest of the current schema as one layer: the final forms of
// objects that earlier steps create in a first form. Writing a later step moves its part out of the
// base scripts and out of this layer.
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

QVector<Op> currentSchemaLayer(); // steps_layer.cpp
QVector<Piece> currentSchemaLayerOfEarlyTables(); // steps_layer.cpp

QVector<Step> laterSteps() {
    Step last;
    last.version = last.stores = QString::fromLatin1(kCurrentVersion);
    last.batch = true;
    last.pieces = currentSchemaLayerOfEarlyTables();
    last.pieces << Piece{Guard{}, currentSchemaLayer()};
    return {last};
}

} // namespace tarvik::schema
