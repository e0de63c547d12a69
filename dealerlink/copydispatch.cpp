/*
 * Chooses by brand and category how a record is copied into another dealer system or read back
 * from it: through the mapping tables and a window, through a routine for a web page, or through
 * the work-order copying. Both directions test the brands from top to bottom, leave at the first
 * match and answer false when no route fits. A missing prerequisite, such as a null work set or a
 * web site window that is not open, is thrown as an error instead. FindOtherSystemWindow stands
 * apart and looks up the window of a running program.
 */
#include "dealerlink/copydispatch.h"

#include "core/pub.h"
#include "core/queries.h"
#include "dealerlink/linksql.h"
#include "dealerlink/webcopy.h"
#include "dealerlink/webforms.h"
#include "dealerlink/windowcopy.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/win/windows.h"

namespace tarvik {

namespace {

// The pointer is checked at the point of use, so a caller may pass null for a route that needs no
// work set. The mapped routes and the 一汽丰田 vehicle page do need one.
ClientDataSet& workSet(ClientDataSet* work) {
    if (!work) throw DataSetError(QStringLiteral("没有复制用的数据集。"));
    return *work;
}

// The sales web site window; an error when the menu has not opened it yet.
WebBrowserForm& openBrowser() {
    WebBrowserForm* browser = SalesWebSite();
    if (!browser) throw Error(QStringLiteral("销售网站窗口还没有打开。"));
    return *browser;
}

// The same, brought to the screen.
WebBrowserForm& shownBrowser() {
    WebBrowserForm& browser = openBrowser();
    browser.show();
    browser.raise();
    return browser;
}

// The comparison is exact and case-sensitive: DS matches, ds does not.
bool is(const QString& brand, const char* literal) {
    return brand == QString::fromUtf8(literal);
}

} // namespace

bool DealerSystemCopy::CopyToOtherSystem(const QString& brand, const QString& category, ClientDataSet& source,
                                         QWidget* form, ClientDataSet* work) {
    // True means that the route was taken and nothing was thrown; the page routines further down
    // return their own result instead.
    const auto mapped = [&](const char* variant) {
        FillWindowByMapping(WindowVariant(variant), brand, category, source, workSet(work), form);
        return true;
    };
    // These brands serve as their own window variant. The temporary from toUtf8 lives until the
    // end of the return statement, so the pointer stays valid throughout the call.
    if (is(brand, "东风本田") || is(brand, "广汽本田") || is(brand, "一汽马自达"))
        return mapped(brand.toUtf8());
    // For another category the && stops before mapped runs, so false comes back with no window
    // touched and no work set needed.
    if (is(brand, "Brenlow")) return category == QString::fromUtf8("保险费用") && mapped("Brenlow");
    // Brand and category must both match a row. 沃尔沃 with 车辆信息, for example, matches none, passes
    // the later brand tests as well and ends in false.
    const struct {
        const char* brand;
        const char* category;
        bool (*routine)(ClientDataSet& source, WebBrowserForm& browser, QWidget* form);
    } pages[] = {
        {"广汽丰田", "车辆信息", FillGqftVehiclePage},  {"广汽丰田", "委托书", FillGqftWorkOrder},
        {"广汽丰田", "维修项目", FillGqftRepairItems},  {"广汽丰田", "维修材料", FillGqftRepairParts},
        {"一汽丰田", "车辆信息", FillYqftVehiclePage},  {"一汽丰田", "委托书", FillYqftWorkOrder},
        {"一汽丰田", "维修项目", FillYqftRepairItems},  {"一汽丰田", "维修材料", FillYqftRepairParts},
        {"一汽丰田", "销售合同", FillYqftContractPage}, {"沃尔沃", "销售合同", FillVolvoContractPage},
    };
    for (const auto& p : pages) {
        if (!is(brand, p.brand) || category != QString::fromUtf8(p.category)) continue;
        // Fetched after the match, so an unsupported pair neither raises the window nor fails
        // because it is closed.
        WebBrowserForm& browser = shownBrowser();
        if (is(brand, "一汽丰田") && is(category, "车辆信息")) {
            // The vehicle page takes the after-sales vehicle of the record, not the record itself.
            ClientDataSet& vehicle = workSet(work);
            // The record supplies khh and cl_dm, the client's own settings the station and branch.
            // The opened work set then takes the place of source in the routine.
            OpenWith(vehicle, LinkSql("vehicle"),
                     {{QStringLiteral("fwzh"), ServiceStationNo},
                      {QStringLiteral("fc"), ServiceBranchCode},
                      {QStringLiteral("khh"), source.FieldByName(QStringLiteral("khh")).AsString()},
                      {QStringLiteral("cl_dm"), source.FieldByName(QStringLiteral("cl_dm")).AsString()}});
            return p.routine(vehicle, browser, form);
        }
        return p.routine(source, browser, form);
    }
    // This route ignores the category and uses neither form nor work set.
    if (is(brand, "依维柯")) return FillNavecoWorkOrder(source);
    if (is(brand, "东风雪铁龙") || is(brand, "DS")) return mapped(brand.toUtf8());
    // Both brands share the variant 奥迪, but the mapping call still receives the real brand, so
    // 一汽大众 is passed on under its own name.
    if (is(brand, "奥迪") || is(brand, "一汽大众")) return mapped("奥迪");
    return false;
}

bool DealerSystemCopy::CopyFromOtherSystem(const QString& brand, const QString& category,
                                           ClientDataSet& target, QWidget* form, ClientDataSet* work) {
    // Done before a route is chosen, so the target has been put into edit even when the answer is
    // false. Nothing in this method itself posts or cancels.
    target.Edit();
    const auto mapped = [&](const char* variant) {
        ReadWindowByMapping(WindowVariant(variant), brand, category, target, workSet(work), form);
        return true;
    };
    // Fewer brands can be read than written: 一汽马自达, 沃尔沃 and 依维柯 end in false here.
    if (is(brand, "东风本田") || is(brand, "广汽本田")) return mapped(brand.toUtf8());
    if (is(brand, "Brenlow")) return category == QString::fromUtf8("保险费用") && mapped("Brenlow");
    // The read-back rows read the page the operator has open, without showing the window first.
    const struct {
        const char* brand;
        const char* category;
        // One routine serves two categories of a brand, and this tells it which: 客户信息 arrives as
        // 1, 车辆信息 as 2.
        const char* kind;
        bool (*routine)(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, QWidget* form);
    } pages[] = {
        {"一汽丰田", "客户信息", "1", ReadYqftPage},
        {"一汽丰田", "车辆信息", "2", ReadYqftPage},
        {"广汽丰田", "客户信息", "1", ReadGqftPage},
        {"广汽丰田", "车辆信息", "2", ReadGqftPage},
    };
    for (const auto& p : pages) {
        if (!is(brand, p.brand) || category != QString::fromUtf8(p.category)) continue;
        return p.routine(QString::fromLatin1(p.kind), target, openBrowser(), form);
    }
    if (is(brand, "东风雪铁龙") || is(brand, "DS")) return mapped(brand.toUtf8());
    if (is(brand, "奥迪") || is(brand, "一汽大众")) return mapped("奥迪");
    return false;
}

void DealerSystemCopy::ShowPage(const QString& url) {
    PageHost().ShowPage(url);
}

void DealerSystemCopy::SetPageField(const QString& id, const QString& value) {
    // An element of a kind that takes no text is passed over, as the page host answers false for it.
    PageHost().SetPageField(id, value);
}

WindowId FindOtherSystemWindow(const QString& systemName, const QString& exeName, const QString& windowClass,
                               const QString& windowCaption, const QString& windowName) {
    // Processes are counted before the window is searched, so the operator learns whether to start
    // the program or to open its window. The search uses windowClass and windowCaption; systemName
    // and windowName just fill the messages.
    if (CountRunningProcesses(exeName) == 0) {
        ShowPlainMessage(QStringLiteral("请先启动") + systemName + QStringLiteral("！"));
        return 0;
    }
    const WindowId window = Windows().FindWindow(windowClass, windowCaption);
    if (!window) ShowPlainMessage(QStringLiteral("请开") + windowName + QStringLiteral("窗口！"));
    return window;
}

} // namespace tarvik
