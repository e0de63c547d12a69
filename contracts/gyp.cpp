/*
 * Drives a customer rating device on a serial port in two halves. StartRating opens the port,
 * reads the device's hardware ID, configures the device and triggers it; ReadRating later takes
 * the top record and closes the port. The port stays open in between, so the second call relies on
 * the first.
 */
#include "contracts/gyp.h"

#include "platform/devices/ratingdevice.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

namespace tarvik {

int HexTextToInt(const QString& text) {
    int value = 0;
    for (const QChar c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F') digit = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f') digit = c.unicode() - u'a' + 10;
        if (digit < 0) return 0;
        // Each digit shifts the earlier ones up: "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value * 16 + digit;
    }
    return value;
}

void StartRating() {
    RatingDeviceLibrary& device = RatingDevice();
    if (!device.ClosePort()) return ShowError(S("初始化串口出错！  "));
    if (!device.OpenPort(6)) return ShowError(S("打开指定串口时出错！ "));
    QByteArray id("000000_");
    if (!device.SearchHdIdOnCurrentCommPort(id)) return ShowError(S("获得当前串口的硬件ID号出错！ "));
    device.SetCurrentHdID(HexTextToInt(QString::fromLatin1(id.left(7)).trimmed()));
    if (!device.SetScoreTimeLimit(30)) return ShowError(S("设置柜员牌评比时间间隔出错！ "));
    if (!device.SetVolumeNums(6)) return ShowError(S("设置柜员牌音量出错！ "));
    if (!device.SetStarNums(0)) return ShowError(S("设置柜员牌星级数出错！ "));
    if (!device.TouchDevice(1)) ShowError(S("触发柜员牌失败！ "));
}

int ReadRating() {
    RatingDeviceLibrary& device = RatingDevice();
    std::array<int, 8> values{};
    // A record whose first value is 0 counts as no record and is not deleted.
    if (device.GetRecordOnTop(values) && values[0] != 0) {
        const int rating = values[1];
        device.DelRecordOnTop();
        device.ClosePort();
        if (rating == 0 || rating == -1) {
            ShowInfo(S("顾客未对本次服务做出评价！ "));
            return -2;
        }
        return rating;
    }
    device.ClosePort();
    return -2;
}

} // namespace tarvik
