#pragma once

namespace tarvik {

class AppServer;

// Methods of the after-sales server object beyond the generic ones:
//   GetDdh (dealer number, unused text)  the next accessory order number "yymm" + five digits, per
//                                        station and month; the caller puts "M" in front
void registerAfterSalesMethods(AppServer& server);

} // namespace tarvik
