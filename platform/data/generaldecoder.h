#pragma once

// The general decoder of packets and deltas: any well-formed CBOR encoding of them, through a
// QCborValue tree. It decides what the direct reader (packetcodec.h) does not handle and names the
// fault of what is not a packet (DataSetError "数据包格式错误：...").

#include "platform/data/datapacket.h"

#include <QByteArray>

namespace tarvik {
struct DeltaPacket;
}

namespace tarvik::packetcodec {

DataPacket decodePacketGeneral(const QByteArray& bytes);
DeltaPacket decodeDeltaGeneral(const QByteArray& bytes);

} // namespace tarvik::packetcodec
