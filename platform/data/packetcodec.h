#pragma once

// The direct packet codec: packets, deltas and their values written value by value into a CborWriter
// and read back where they stand with a CborReader, without a QCborValue tree of every value (which
// for 100k rows and 30 columns costs seconds and several times the packet's size in memory). The
// readers throw CborReader::Unhandled on any other encoding, which the general decoder
// (generaldecoder.h) then decides.

#include "platform/data/cborreader.h"
#include "platform/data/cborwriter.h"
#include "platform/data/datapacket.h"
#include "platform/data/repeatedvalues.h"

namespace tarvik {
struct DeltaPacket;
}

namespace tarvik::packetcodec {

// The name a field type has in a packet ("string", "integer", ...).
const char* fieldTypeCode(FieldType t);

// The fields' descriptions as a packet's "fields" entry.
void writeFields(CborWriter& w, const QVector<FieldDef>& fields);
// One value in the encoding its field's type gives it.
void writeValue(CborWriter& w, const QVariant& v, const FieldDef& f);
void writePacket(CborWriter& w, const DataPacket& p);
void writeDelta(CborWriter& w, const DeltaPacket& d);

QVector<FieldDef> readFields(CborReader& r);
// One value of a field; texts and stamps equal to ones read before down the column share their value.
QVariant readValue(CborReader& r, const FieldDef& f, RepeatedValues& repeated);
// A value of an untyped column, in its own kind.
QVariant readNatural(CborReader& r, RepeatedValues& repeated);
DataPacket readPacket(CborReader& r);
DeltaPacket readDelta(CborReader& r);

} // namespace tarvik::packetcodec
