#pragma once

// The customer rating device as the handover uses it: preparing the device and asking the customer
// for a rating, and reading the rating afterwards (platform/devices/ratingdevice.h).

#include <QString>

namespace tarvik {

// The value of a hexadecimal text ("0"-"9", "A"-"F", "a"-"f"); any other character makes it 0.
int HexTextToInt(const QString& text);
// Closes and opens port 6, finds the device, sets its time limit (30 s), volume (6) and stars (0)
// and asks for a rating; a failing step is shown as an error and ends it. The port stays open.
void StartRating();
// The rating of the record on top (1, 2 or 3), or -2 when there is none; the port is closed.
int ReadRating();

} // namespace tarvik
