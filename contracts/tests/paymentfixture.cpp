/*
 * Prepares the client and the data for the payment tests and reads back what the forms stored.
 * Contracts and receipts are written directly into the server's database, and results are read
 * from there too, so a check does not depend on what a form displays. The form itself works on the
 * shared dataset dm->cds_xsht, which openPayment loads, so a contract must be inserted before that
 * call. The preview helpers turn open reports into plain text that a test can search.
 */
#include "contracts/tests/paymentfixture.h"

#include "contracts/contractforms.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/prospectforms.h"
#include "stock/stockforms.h"
#include "platform/text/utf8.h"

#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

namespace tarvik::testing {


// The previews are handed out as plain widgets, so callers need not know the report classes.
// PreviewTexts relies on the list holding nothing but ReportPreview when it casts back.
QList<QWidget*> OpenPreviews() {
    QList<QWidget*> out;
    for (report::ReportPreview* p : report::testing::ShownPreviews())
        out << p;
    return out;
}

void ClosePreviews() {
    // OpenPreviews returns a list of its own, so closing a window cannot disturb the loop.
    for (QWidget* p : OpenPreviews())
        p->close();
    QApplication::processEvents();
}

// Exports the previews as doc0.pdf, doc1.pdf and so on. Numbering starts again with each call, so
// a second call on the same folder uses the same names.
QStringList PreviewTexts(const QString& folder) {
    QStringList texts;
    int n = 0;
    for (QWidget* w : OpenPreviews()) {
        const QString pdf = QDir(folder).filePath(QStringLiteral("doc%1.pdf").arg(n++));
        static_cast<report::ReportPreview*>(w)->ExportToPdf(pdf);
        // Pages are joined without a separator and every run of white space becomes one space, so
        // expected texts must be written with single spaces.
        texts << report::testing::PdfPages(pdf).join(QString()).simplified();
    }
    return texts;
}

void PaymentTest::SetUp() {
    LoggedInTest::SetUp();
    ASSERT_TRUE(client().loggedIn());
    // The registry must be in place before the three Register calls, which take no registry of
    // their own as an argument.
    SetFormRegistry(&registry_);
    RegisterProspectForms();
    RegisterContractForms();
    RegisterStockForms();
    setToday(QStringLiteral("20261217"));
    ReceiptMode = QStringLiteral("0");
}

void PaymentTest::TearDown() {
    // The form is deleted while the client and the registry are still there. The global registry
    // pointer is then cleared, because registry_ dies with the fixture.
    delete form;
    form = nullptr;
    SetFormRegistry(nullptr);
    ReceiptMode = QString();
    LoggedInTest::TearDown();
}

// Moves the server's clock to 10:00 on the given day and then brings the client's idea of the date
// in line with it. It needs the logged-in client, so SetUp calls it after the login.
void PaymentTest::setToday(const QString& yyyymmdd) {
    client().server().clock().set(
        QDateTime(QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")), QTime(10, 0)));
    QString date, time;
    GetServerDate(&date, &time, true);
    // Puts dashes into the server's date: "20261217" becomes "2026-12-17".
    ServerDate = date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6, 2);
}

// Starts from a complete set of defaults and lets `changes` replace or add columns. The amounts
// agree with each other: 8000 + 1000 + 500 + 300 + 200 = 10000, which is ygzje, and also qkje as
// yfk is 0. Nothing is recalculated, so a test that changes one amount must change the totals that
// depend on it.
void PaymentTest::insertContract(const QMap<QString, QString>& changes, const QString& htbh) {
    QMap<QString, QString> v{
        {"htbh", htbh},
        {"jxsh", "100001"},
        {"zt", "1"},
        {"cwzt", "1"},
        {"ywlx", S("新车销售")},
        {"gclx", S("现车")},
        {"fkfs", S("现款")},
        {"bxfkfs", S("代收")},
        {"spfkfs", S("代收")},
        {"yhmc", S("测试客户")},
        {"xsy", S("张伟")},
        {"dph", "LTEST0000000000001"},
        {"qyrq", "20261216"},
        {"ygck", "8000"},
        {"bxfhj", "1000"},
        {"zsfhj", "500"},
        {"spfhj", "300"},
        {"qtfhj", "200"},
        {"dksxfhj", "0"},
        {"ygzje", "10000"},
        {"yfk", "0"},
        {"qkje", "10000"},
        {"dj", "2000"},
        {"dkje", "0"},
        {"ylf", "300"},
        {"bxf", "700"},
        {"yszje", "0"},
        {"sjzje", "0"},
        {"tkje", "0"},
        {"yhqr", "0"},
        {"bxyhdf", S("否")},
        {"qybtdf", S("否")},
        {"zhbtdf", S("否")},
        {"dkhbtdf", S("否")},
        {"dszt", ""},
        {"dsr", ""},
        {"dsjb", "0"},
        {"jcrq", ""},
        {"kprq", ""},
        {"jssj", ""},
        {"ysck", "0"},
        {"ysbxf", "0"},
        {"yszsf", "0"},
        {"ysspf", "0"},
        {"ysqtf", "0"},
        {"ysdksxf", "0"},
    };
    // Applied last, so an htbh given in `changes` wins over the argument. A key that is no column
    // of xsht makes the insert fail.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        v[it.key()] = it.value();
    QStringList cols, marks;
    QVariantList values;
    // Names, markers and values are collected in one pass over the map, which keeps each value at
    // the position of its column.
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    client().server().db().exec(
        QStringLiteral("insert into xsht (%1) values (%2)").arg(cols.join(u','), marks.join(u',')), values);
}

// Replaces any form opened before, so a test may call it again to reload the contract. The dataset
// is opened first because the form works on the row it holds.
Txskpf* PaymentTest::openPayment(const QString& htbh) {
    delete form;
    OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = :htbh"),
             {{QStringLiteral("htbh"), htbh}});
    form = new Txskpf;
    form->setWindowTitle(S("预收处理"));
    form->Edit2->setText(OperatorName);
    form->Edit4->setText(htbh);
    form->show();
    return form;
}

// An amount of 0 is stored as null, so (300, 0) gives an income with je 300 and zcje null. The
// contract's own totals are not touched.
void PaymentTest::insertReceipt(const QString& zyh, const QString& fklb, double je, double zcje,
                                const QString& htbh) {
    client().server().db().exec(
        QStringLiteral("insert into htsk (zyh, jxsh, htbh, fksj, fklb, fkfs, je, zcje, skr, czy, bz, zt) "
                       "values (?, '100001', ?, '20261216100000', ?, '现金', ?, ?, ?, ?, '1', '1')"),
        {zyh, htbh, fklb, je == 0 ? QVariant() : QVariant(je), zcje == 0 ? QVariant() : QVariant(zcje),
         S("管理员"), S("管理员")});
}

QList<StoredReceipt> PaymentTest::receipts(const QString& htbh) {
    QList<StoredReceipt> out;
    auto st = client().server().db().prepare(
        QStringLiteral("select zyh, fklb, je, zcje from htsk where htbh = ? order by zyh"));
    // Parameters are counted from 1 here, while the columns read below are counted from 0.
    st->bind(1, htbh);
    while (st->step()) {
        StoredReceipt r;
        r.zyh = st->textValue(0).trimmed();
        r.fklb = st->textValue(1).trimmed();
        r.jeNull = st->value(2).isNull();
        r.zcjeNull = st->value(3).isNull();
        r.je = st->value(2).toDouble();
        r.zcje = st->value(3).toDouble();
        out << r;
    }
    return out;
}

QString PaymentTest::contractText(const char* field, const QString& htbh) {
    // A column name cannot be bound as a parameter, so it is put into the text of the statement,
    // while the contract number is bound.
    return client()
        .server()
        .scalar(QStringLiteral("select %1 from xsht where htbh = ?").arg(QString::fromLatin1(field)), {htbh})
        .toString()
        .trimmed();
}

double PaymentTest::contractAmount(const char* field, const QString& htbh) {
    return client()
        .server()
        .scalar(QStringLiteral("select %1 from xsht where htbh = ?").arg(QString::fromLatin1(field)), {htbh})
        .toDouble();
}

QVariant PaymentTest::scalar(const QString& sql) {
    return client().server().scalar(sql);
}

void PaymentTest::exec(const QString& sql) {
    client().server().exec(sql);
}

// Takes the highest serial among stored receipts and reserved numbers and adds one: 4 stored and 6
// reserved give 7. The leading letter is ignored, so S and H numbers share one count. The prefix
// 2612 is fixed and fits only the month that SetUp sets.
int PaymentTest::nextSerial() {
    // In S261290001 positions 2 to 5 hold 2612 and positions 6 to 10 the serial 90001. The equal
    // width makes the text maximum the numeric one too. Without receipts the result is empty and
    // counts as 0.
    const QString last =
        scalar(QStringLiteral("select max(substr(zyh, 6, 5)) from htsk where jxsh = '100001' "
                              "and substr(zyh, 2, 4) = '2612'"))
            .toString();
    if (!client().server().db().tableExists(QStringLiteral("sys_docno"))) return last.toInt() + 1;
    const int reserved = scalar(QStringLiteral("select coalesce(max(last_serial), 0) from sys_docno where "
                                               "series = 'sp_getddh' and kind = 'htsk' and prefix = '2612'"))
                             .toInt();
    return std::max(last.toInt(), reserved) + 1;
}

void PaymentTest::choose(DBComboBox* combo, const QString& text) {
    int i = combo->findText(text);
    if (i < 0) {
        combo->addItem(text);
        i = combo->findText(text);
    }
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so it
    // is emitted by hand to run the form's handler.
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

void PaymentTest::setField(const char* field, const QString& value) {
    ClientDataSet* c = dm->cds_xsht;
    // Edit is called only when the row is not already being edited or inserted. The value stays in
    // the client's dataset without a post, so contractText does not see it yet.
    if (c->State() != dsEdit && c->State() != dsInsert) c->Edit();
    c->FieldByName(QString::fromLatin1(field)).SetAsString(value);
}

} // namespace tarvik::testing
