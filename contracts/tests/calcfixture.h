#pragma once

// What the tests of the contract amounts, strategy lines and vehicle choice share: the logged-in
// client on the demo database, a demo contract opened in the shared contract dataset, line sets
// held in memory, and a host that stands for the contract editor.

#include "contracts/hthost.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"

#include <QHash>
#include <memory>

namespace tarvik::testing {


// Demo contracts of dealer "100001".
inline constexpr const char* kDeliveredContract = "2612000001"; // 已交车
inline constexpr const char* kConfirmedContract = "2612000002"; // 已确认, LYLS5CA26TK000102
inline constexpr const char* kOpenContract = "2612000003";      // 未确认, no vehicle

// The editor's part: texts typed into controls (overriding the row), the vehicle source, focus.
class FakeEditorHost : public ContractEditorHost {
  public:
    QHash<QString, QString> typed;
    QString source = QStringLiteral("订车");
    QStringList focused;
    int reopened = 0;

    QString FieldText(ClientDataSet& xsht, const QString& fieldName) const override {
        auto it = typed.find(fieldName);
        return it != typed.end() ? *it : ContractEditorHost::FieldText(xsht, fieldName);
    }
    void FocusField(const QString& fieldName) override { focused << fieldName; }
    QString VehicleSource() const override { return source; }
    void ReopenContract(ClientDataSet& xsht, const QString& contractNo) override {
        ++reopened;
        ContractEditorHost::ReopenContract(xsht, contractNo);
    }
};

class ContractCalcTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        xszs_ = lineSet(
            {"sl", "zkj", "xsj", "dj", "zdxsj", "gss"},
            {"lb", "mc", "zsdm", "jxsh", "fgsh", "dph", "htbh", "memo", "zslb", "gysmc", "clss", "gg"});
        shxm_ = lineSet({"sl", "zkj", "xsj", "dj"}, {"lb", "mc", "xmdm", "jxsh", "htbh"});
    }
    void TearDown() override {
        SiteCompanyName.clear();
        LoggedInTest::TearDown();
    }

    // The shared contract dataset on one demo contract, its line sets in memory.
    ContractDataSets openContract(const char* htbh) {
        OpenWith(*dm->cds_xsht, QStringLiteral("select * from xsht where htbh = :htbh"),
                 {{QStringLiteral("htbh"), QString::fromLatin1(htbh)}});
        return ContractDataSets{dm->cds_xsht, xszs_.get(), shxm_.get(), dm->cds_htxscl};
    }
    // A line in memory: numbers then texts, by field name.
    static void addLine(ClientDataSet& lines, const QHash<QString, QVariant>& values) {
        lines.Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            lines.FieldByName(it.key()).SetValue(it.value());
        lines.Post();
    }
    double number(const char* field) const {
        return dm->cds_xsht->FieldByName(QLatin1String(field)).AsFloat();
    }
    QString text(const char* field) const {
        return dm->cds_xsht->FieldByName(QLatin1String(field)).AsString();
    }
    void setField(const char* field, const QVariant& v) {
        if (dm->cds_xsht->State() == dsBrowse) dm->cds_xsht->Edit();
        dm->cds_xsht->FieldByName(QLatin1String(field)).SetValue(v);
    }
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    void exec(const QString& sql) { client().server().exec(sql); }

    std::unique_ptr<ClientDataSet> xszs_, shxm_;

  private:
    static std::unique_ptr<ClientDataSet> lineSet(std::initializer_list<const char*> numbers,
                                                  std::initializer_list<const char*> texts) {
        auto ds = std::make_unique<ClientDataSet>();
        for (const char* n : numbers)
            ds->AddFieldDef(QLatin1String(n), FieldType::Float);
        for (const char* t : texts)
            ds->AddFieldDef(QLatin1String(t), FieldType::String, 100);
        ds->CreateDataSet();
        return ds;
    }
};

} // namespace tarvik::testing
