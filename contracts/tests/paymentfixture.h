#pragma once

// The logged-in client of the payment tests: the demo database with the server's clock on
// 2026-12-17, the contract forms registered in a registry of the test's own, a confirmed contract
// of the test's own with round estimates, and payment processing opened on it.

#include "contracts/xskp.h"
#include "core/dispatch.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tarvik::testing {

inline constexpr const char* kContract = "2612900001";

// One receipt as stored.
struct StoredReceipt {
    QString zyh, fklb;
    double je = 0, zcje = 0;
    bool jeNull = true, zcjeNull = true;
};

// The report previews open on the screen, and their texts: each exported to PDF in `folder` and read
// with pdftotext, in the order they were opened.
QList<QWidget*> OpenPreviews();
void ClosePreviews();
QStringList PreviewTexts(const QString& folder);

class PaymentTest : public LoggedInTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A confirmed new-car contract: estimates 车款 8000, 保险 1000 (代收), 装潢 500, 上牌 300, 其它 200,
    // total 10000, nothing paid; `changes` override columns (values as SQL literals' texts).
    void insertContract(const QMap<QString, QString>& changes = {},
                        const QString& htbh = QString::fromLatin1(kContract));
    // Payment processing on the contract, shown as the finance-step chooser opens it.
    Txskpf* openPayment(const QString& htbh = QString::fromLatin1(kContract));
    // A receipt row of the contract written straight into the database.
    void insertReceipt(const QString& zyh, const QString& fklb, double je, double zcje,
                       const QString& htbh = QString::fromLatin1(kContract));

    QList<StoredReceipt> receipts(const QString& htbh = QString::fromLatin1(kContract));
    QString contractText(const char* field, const QString& htbh = QString::fromLatin1(kContract));
    double contractAmount(const char* field, const QString& htbh = QString::fromLatin1(kContract));
    QVariant scalar(const QString& sql);
    void exec(const QString& sql);
    void setToday(const QString& yyyymmdd);
    // The serial (last five digits) of a receipt number.
    static int serial(const QString& zyh) { return zyh.right(5).toInt(); }
    // The serial the next receipt of this month will get.
    int nextSerial();
    // Sets a column of the contract row the form works on.
    void setField(const char* field, const QString& value);

    // Chooses an entry of a pick list as the operator does (the entry is added when the list lacks it).
    static void choose(class DBComboBox* combo, const QString& text);

    FormRegistry registry_;
    Txskpf* form = nullptr;
};

} // namespace tarvik::testing
