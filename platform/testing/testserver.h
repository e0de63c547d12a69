#pragma once

#include "appserver/appserver.h"
#include "platform/remote/appserverconnection.h"
#include "platform/testing/scopedfixedclock.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tarvik {

// An in-process application server on a fresh SQLite database for one test. The database (server
// tables, base schema, and whatever the template builder adds) is built once per test program into
// a template file and copied for each test. The server clock stands at `now` while it lives.
//
//   TestServer ts;
//   ts.exec("create table t (a varchar(10) primary key)");
//   auto conn = ts.connect();                      // "qirn_server.rdm"
//   DataPacket p = conn->getRecords("dsp_tmp", "select * from t", {});
class TestServer {
  public:
    static QDateTime defaultNow(); // 2024-05-17 09:30:15
    explicit TestServer(const QDateTime& now = defaultNow());
    ~TestServer();

    AppServer& server() { return *server_; }
    const QString& databasePath() const { return path_; }
    ScopedFixedClock& clock() { return clock_; }

    // A connection to a server object of this server.
    std::unique_ptr<InProcessConnection>
    connect(const QString& serverObject = QString::fromLatin1(kMainServerObject));

    // A connection of the test's own for setting up rows and checking results.
    Database& db();
    void exec(const QString& sqlScript);
    QVariant scalar(const QString& sql, const QVariantList& positional = {});

    // Adds a step to the template (a small fixture shared by the program's tests). Call before the
    // first TestServer of the program is created.
    static void setTemplateBuilder(std::function<void(Database&)> builder);

  private:
    static QString templatePath();
    QTemporaryDir dir_;
    ScopedFixedClock clock_;
    QString path_;
    std::unique_ptr<AppServer> server_;
    std::unique_ptr<Database> db_;
};

} // namespace tarvik
