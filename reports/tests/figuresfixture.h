#pragma once

// What the tests of the stock-sales reports, statistics and custom reports share: the logged-in
// client on the demo database with the server's day fixed, the program folder holding the
// spreadsheet templates, a desktop of the test's own, and the desktop's opener recorded.

#include "buildpaths.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/win/system.h"
#include "reports/reportforms.h"
#include "testing/formstest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace tarvik::testing {

// "a/b/c" per row of the dataset, over the fields given.
inline QStringList RowsOf(ClientDataSet* ds, const QStringList& fields) {
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList v;
        for (const QString& f : fields)
            v << ds->FieldByName(f).AsString();
        out << v.join(u'/');
    }
    return out;
}

class FiguresTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(desktop_.isValid());
        DesktopDir = desktop_.path();
        QDir src(QStringLiteral(TARVIK_RESOURCES "/excel"));
        const QString target = GetExeDir() + QStringLiteral("/excel");
        QDir().mkpath(target);
        for (const QString& f : src.entryList(QDir::Files)) {
            QFile::remove(target + u'/' + f);
            ASSERT_TRUE(QFile::copy(src.filePath(f), target + u'/' + f));
        }
        SetShellOpener([this](const QUrl& url) {
            opened_ << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        FormsTest::TearDown();
    }
    void registerForms(FormRegistry&) override {}

    QString desktopFile(const char* name) const { return QDir(desktop_.path()).filePath(S(name)); }
    // A workbook read back; fails the test when it cannot be read.
    static Workbook readBack(const QString& path) {
        Workbook book;
        QString error;
        EXPECT_TRUE(book.load(path, &error)) << error.toStdString();
        return book;
    }
    // A cell's formula, or its text when it holds none ("B7").
    static QString cellAt(const Sheet& sheet, const char* ref) {
        int row = 0, col = 0;
        if (!ParseCellReference(QString::fromLatin1(ref), &row, &col)) return QStringLiteral("?");
        const QString f = sheet.formula(row, col);
        return f.isEmpty() ? sheet.text(row, col) : f;
    }

    QTemporaryDir desktop_;
    QStringList opened_;
};

} // namespace tarvik::testing
