#pragma once

#include <QString>
#include <stdexcept>

namespace tarvik {

// Base of every error the platform raises. The message is the text shown to the operator.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }
    // Whether the operator was told this error already where it was received (the server's refusal
    // of a right or a dealer, see TellRefusal): whoever handles it then tells only its own words.
    bool told() const noexcept { return told_; }
    void setTold() const noexcept { told_ = true; }

private:
    QString message_;
    mutable bool told_ = false;
};

// Misuse of a dataset (wrong state, unknown field, bad filter expression, ...).
class DataSetError : public Error {
public:
    using Error::Error;
};

// The application server refused a request; the message is the server's (or the database's) own text.
class ServerError : public Error {
public:
    using Error::Error;
};

// The connection to the application server failed or broke.
class ConnectionError : public Error {
public:
    using Error::Error;
};

} // namespace tarvik
