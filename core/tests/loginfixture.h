/*
 * Prepares what a login test needs and takes it down again. SetUp fills the server's tables and
 * configure.ini and replaces ending the program, starting another one and upgrading the schema
 * with recorders. A test then calls login(), which builds the data module and form on first use,
 * types the values in and runs the log-in action, after which the test checks the recorders, the
 * form and the global login state.
 */
#pragma once

// A dealer with outlets and operators on the in-process server, a data module, and a login form.

#include "core/login.h"
#include "core/sessionlogin.h"
#include "core/splash.h"
#include "core/update.h"
#include "coretestfixture.h"
#include "platform/text/passwordcipher.h"
#include "platform/win/inifile.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

namespace tarvik::testing {

inline const QString kPassword = QStringLiteral("Secret#987");

class LoginFixture : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The login is checked on the server, which lets a session do little before it.
        ts_.server().setLoginRequired(true);
        ForgetSessionLogin();
        writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.1/\ncomputerserver2=127.0.0.1/\n"
                                "[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n"));
        const QString pw = EncryptToHex(kPassword);
        // The single arg() fills every %1, so all operators share one enciphered password. The
        // states drive the refusals: dealer D002 and outlet F02 are 0, operator 张三 is 2 (reported
        // as disabled) and 王五 is 0 (not found). D003 is active, but its jxs_cssz row bars it from
        // logging in.
        ts_.exec(QStringLiteral(
                     "insert into jxsk (jxsh, jxsjc, szsf, szcs, szqx, yb, dhqh, fwzh, CP, FWZLX, zt, "
                     "sap_user) values "
                     "('D001', '演示经销商', '浙江', '杭州', '西湖区', '310000', '0571', 'S001', '上海大众', "
                     "'特约', '1', 'sap1'),"
                     "('D002', '停用经销商', null, null, null, null, null, null, null, null, '0', null),"
                     "('D003', '关闭经销商', null, null, null, null, null, null, null, null, '1', null);"
                     "insert into jxs_fgs (jxsh, fgsh, fgsjc, fgsmc, fc, fdzl, zt) values "
                     "('D001', 'F01', '一号店', '第一分店', 'FC1', '其它分店', '1'),"
                     "('D001', 'F02', '二号店', '第二分店', 'FC2', '4S店', '0'),"
                     "('D001', 'F03', '三号店', '第三分店', 'FC3', '4S店', '1');"
                     "insert into czy_jxs (jxsh, fgsh, czydm, czymc, czymm, czyzw, czyqx, yhje, yyhje, "
                     "mmxgrq, zt) values "
                     "('D001', '', '0001', '管理员', '%1', '管理员', '1111', 100, 200, '20240101', '1'),"
                     "('D001', '', '0002', '张三', '%1', '销售顾问', '0100', 0, 0, '', '2'),"
                     "('D001', '', '0003', '王五', '%1', '销售顾问', '0100', 0, 0, '', '0'),"
                     "('D001', 'F01', '0101', '李四', '%1', '销售经理', '1100', 50, 80, '', '1'),"
                     "('D003', '', '0301', '赵六', '%1', '管理员', '1111', 0, 0, '', '1');"
                     "insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D003', '', 'SFBYXDLCJFWQ', '1');"
                     "insert into cssz (bh, mc) values ('02', 'Vornel演示'), ('LX', '3'), ('19', '1'),"
                     "('RK', ' 1 '), ('75', 'pic/head/top.jpg');")
                     .arg(pw));
        // These hooks capture the fixture and are held outside it, so TearDown must clear them
        // before it is destroyed.
        SetProgramEnder([this] { ++programEnded; });
        SetProgramStarter([this](const QString& program, const QStringList& args) {
            started << program;
            startArgs << args;
            // Read at the time of the call, so a test can still change it after SetUp.
            return startSucceeds;
        });
        SetSchemaUpgradeRoutine([this] { ++upgrades; });
    }
    void TearDown() override {
        // Background threads finish first, then the events they may have queued run while the form
        // still exists.
        TipThread::WaitForAll();
        QCoreApplication::processEvents();
        // A test that went through RunLogin has no form_; its form is in the global loginf.
        // Deleting null is harmless.
        delete (form_ ? form_ : loginf);
        CloseSplash();
        SetProgramEnder(nullptr);
        SetProgramStarter(nullptr);
        SetSchemaUpgradeRoutine(nullptr);
        ForgetSessionLogin();
        CoreFixture::TearDown();
    }

    // A data module (interactive unless args say otherwise) and a login form.
    Tloginf& form(const QStringList& args = {}) {
        // The arguments count only when no module exists yet; a test that made its own keeps it.
        if (!module_) module(args);
        // Later calls return the same form, so a second login() is another try on it.
        if (!form_) form_ = new Tloginf;
        return *form_;
    }

    // Fills the form and runs the log-in action.
    void login(const QString& dealer, const QString& branch, const QString& op, const QString& password) {
        Tloginf& f = form();
        f.Edit_jxsh->setText(dealer);
        f.FC_CB->setEditText(branch);
        f.ComboBox_czymc->setEditText(op);
        f.Edit_czymm->setText(password);
        f.Image2Click();
    }

    IniFile ini() const { return IniFile(binDir() + QStringLiteral("/configure.ini")); }

    Tloginf* form_ = nullptr;
    int programEnded = 0;
    int upgrades = 0;
    // Filled in step with startArgs: the same index is the same start.
    QStringList started;
    QList<QStringList> startArgs;
    bool startSucceeds = true;
};

} // namespace tarvik::testing
