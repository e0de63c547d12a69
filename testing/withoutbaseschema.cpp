// Linked into test programs of the server's own mechanics: their tests make their own tables, so the
// template database holds only the server's tables.
#include "testing/testserver.h"

namespace {
const bool kWithoutBaseSchema = (tarvik::TestServer::setBaseSchema(false), true);
}
