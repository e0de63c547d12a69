#pragma once

// Filling in and reading the pages of the makers' web systems that the operator has open in the
// sales web site window: the vehicle, work-order, labour-item and part pages of the repair shop
// (广汽丰田 and 一汽丰田) and the contract pages (一汽丰田 and 沃尔沃). Every element lies in the
// page's work frame, the third frame of the top document; the routines neither navigate nor wait.

#include <QString>

class QWidget;

namespace tarvik {

class ClientDataSet;
class WebBrowserForm;

inline constexpr int kWorkFrame = 2;

bool FillGqftVehiclePage(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool FillGqftWorkOrder(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool FillGqftRepairItems(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool FillGqftRepairParts(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
// Kind "1" the customer's fields, "2" the vehicle's; any other kind writes nothing.
bool ReadGqftPage(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, QWidget* callerForm);

bool FillYqftVehiclePage(ClientDataSet& vehicle, WebBrowserForm& browser, QWidget* callerForm);
bool FillYqftWorkOrder(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool FillYqftRepairItems(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool FillYqftRepairParts(ClientDataSet& source, WebBrowserForm& browser, QWidget* callerForm);
bool ReadYqftPage(const QString& kind, ClientDataSet& target, WebBrowserForm& browser, QWidget* callerForm);

bool FillYqftContractPage(ClientDataSet& contract, WebBrowserForm& browser, QWidget* callerForm);
bool FillVolvoContractPage(ClientDataSet& contract, WebBrowserForm& browser, QWidget* callerForm);

// The page's plate: a dash after its region prefix (its first two GBK bytes), 粤B6K790 → 粤-B6K790.
QString PlateWithDash(const QString& plate);

} // namespace tarvik
