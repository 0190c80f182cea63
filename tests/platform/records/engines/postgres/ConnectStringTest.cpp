// SPDX-License-Identifier: Apache-2.0
#include "platform/records/engines/postgres/ConnectString.h"

#include "platform/records/DBEngine.h"
#include "platform/records/RecordsFixture.h"
#include "platform/records/engines/postgres/LinkFile.h"
#include "support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>

using namespace dao;
using dao::postgres::ConnectString;
using dao::postgres::ParseConnectString;

namespace
{

TEST(ConnectStringTest, TakesAddressesAndWords)
{
    for (const QString& text :
         {QStringLiteral("postgresql://desk@server:5433/radio?schema=harbour%20fm&sslmode=verify-full"),
          QStringLiteral("postgresql://desk@server:5433/radio?sslmode=verify-full&schema=harbour fm"),
          QStringLiteral("host=server port=5433 user=desk schema='harbour fm' dbname=radio sslmode=verify-full"),
          QStringLiteral("schema = 'harbour fm' host=server port=5433 user=desk sslmode=verify-full;Database=radio")}) {
        const ConnectString connect = ParseConnectString(text);
        EXPECT_EQ(connect.Schema, QStringLiteral("harbour fm")) << qPrintable(text);
        EXPECT_EQ(connect.Word("host"), QStringLiteral("server")) << qPrintable(text);
        EXPECT_EQ(connect.Word("port"), QStringLiteral("5433")) << qPrintable(text);
        EXPECT_EQ(connect.Word("dbname"), QStringLiteral("radio")) << qPrintable(text);
        EXPECT_EQ(connect.Word("sslmode"), QStringLiteral("verify-full")) << qPrintable(text);
    }
}

TEST(ConnectStringTest, ItsTextSaysTheSame)
{
    const ConnectString connect =
        ParseConnectString(QStringLiteral("host=server application_name='it''s' schema='a \\'b\\' \\\\c'")
                               .replace(QStringLiteral("'it''s'"), QStringLiteral("'it\\'s'")));
    EXPECT_EQ(connect.Schema, QStringLiteral("a 'b' \\c"));
    const ConnectString again = ParseConnectString(connect.Text());
    EXPECT_EQ(again.Schema, connect.Schema);
    EXPECT_EQ(again.Words, connect.Words);
}

TEST(ConnectStringTest, RefusesAPasswordInWordsThatDoNotRepeatIt)
{
    for (const QString& text :
         {QStringLiteral("postgresql://desk:seCret@server/radio"), QStringLiteral("host=server password=seCret"),
          QStringLiteral("host=server password='seCret one'"), QStringLiteral("host=server sslpassword=seCret")}) {
        try {
            ParseConnectString(text);
            ADD_FAILURE() << qPrintable(text);
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), errNotSupported);
            EXPECT_TRUE(error.Description().contains(QStringLiteral("password")));
            EXPECT_FALSE(error.Description().contains(QStringLiteral("seCret"))) << qPrintable(error.Description());
        }
        EXPECT_FALSE(DBEngine::WithoutPassword(text).contains(QStringLiteral("seCret"))) << qPrintable(text);
    }
    const QString harmless = QStringLiteral("host=server user=desk dbname=radio");
    EXPECT_EQ(DBEngine::WithoutPassword(harmless), harmless);
}

TEST(ConnectStringTest, RefusesSchemasThatNoServerTakes)
{
    for (const QString& schema : {QStringLiteral("pg_own"), QString(64, u'x'), QStringLiteral("information_schema")})
        EXPECT_EQ(ErrorNumberOf([&] { ParseConnectString(QStringLiteral("host=a schema=") + schema); }),
                  errNotSupported);
}

TEST(ConnectStringTest, IsNoneOfAnotherKind)
{
    for (const QString& text : {QStringLiteral("ODBC;DSN=x"), QStringLiteral("SERVED;/folder"), QString()})
        EXPECT_FALSE(dao::postgres::IsConnectString(text)) << qPrintable(text);
}

TEST(LinkFile, IsMadeOnceAndJoinedByOthers)
{
    const TestServer::Schema schema = TestServer::Shared().NewSchema();
    const QString connect = TestServer::Shared().Connect(schema.Name);
    const QTemporaryDir folder;
    const auto path = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    EXPECT_EQ(ErrorNumberOf([&] { DBEngine::LinkDatabase(path("0"), connect); }), errFileNotFound);
    DBEngine::CreateLinkedDatabase(path("1"), connect);
    std::vector<std::unique_ptr<Field>> fields;
    fields.push_back(MakeField(QStringLiteral("Name"), dbText));
    AddTable(*DBEngine::OpenDatabase(path("1")), QStringLiteral("T"), std::move(fields));
    EXPECT_EQ(ErrorNumberOf([&] { DBEngine::CreateLinkedDatabase(path("2"), connect); }), errTableExists);
    EXPECT_FALSE(QFile::exists(path("2")));
    DBEngine::LinkDatabase(path("3"), connect);
    EXPECT_EQ(DBEngine::OpenDatabase(path("3"))->TableDefs().Count(), 1);
    EXPECT_TRUE(DBEngine::IsDatabase(path("3")));
    DBEngine::TakeAwayLinkedDatabase(path("1"));
    EXPECT_EQ(ErrorNumberOf([&] { DBEngine::OpenDatabase(path("3")); }), errFileNotFound);
}

} // namespace
