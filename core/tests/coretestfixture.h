#pragma once

// A data module on an in-process server, with "configure.ini" in a temporary program folder and
// scripted dialogs.

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formrules.h"
#include "core/pub.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/win/system.h"
#include "testing/testserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::testing {

class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPubState();
        SetExeDir(dir_.path() + QStringLiteral("/bin"));
        QDir().mkpath(dir_.path() + QStringLiteral("/bin"));
        // Last, so that a fixture's own set-up after this one still finds its folder.
        if (onPostgres() && ts_.backend() != TestBackend::Postgres)
            GTEST_SKIP() << "TARVIK_TEST_PG is not set";
    }
    void TearDown() override {
        module2_.reset();
        module_.reset();
        SetExeDir(QString());
        ResetPubState();
    }

    QString binDir() const { return dir_.path() + QStringLiteral("/bin"); }

    void writeIni(const QString& text) {
        QFile f(binDir() + QStringLiteral("/configure.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // In-process connections to this test's server.
    ConnectionFactory inProcess() {
        return [this](const QString&, const QString& object) -> std::unique_ptr<AppServerConnection> {
            return ts_.connect(object);
        };
    }

    // A data module on the in-process server with a minimal configuration.
    Tdm& module(const QStringList& args = {}) {
        if (!QFile::exists(binDir() + QStringLiteral("/configure.ini")))
            writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n"
                                    "[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"));
        module_ = std::make_unique<Tdm>(args, inProcess());
        InstallFormRules();
        return *module_;
    }
    Tdm2& module2() {
        if (!module_) module();
        module2_ = std::make_unique<Tdm2>(*module_);
        return *module2_;
    }

    QTemporaryDir dir_;
    // The backend of the program's run, as the logged-in form tests' (see defaultFormBackend; this
    // fixture is also linked without them).
    static bool onPostgres() {
        return qEnvironmentVariable("TARVIK_FORM_BACKEND") == QLatin1String("PostgreSQL");
    }
    TestServer ts_{onPostgres() && testBackends().size() > 1 ? TestBackend::Postgres : TestBackend::Sqlite};
    ScriptedDialogs dialogs_;
    std::unique_ptr<Tdm> module_;
    std::unique_ptr<Tdm2> module2_;
};

} // namespace tarvik::testing
