// The shared connection: which database a URL names, clear errors when it
// cannot be opened, and that the module's connection never writes.
#include "platform/db/dbexec.h"
#include "tests/db/testdb.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabaseURLTest, SchemesChooseTheDialect) {
    struct Case {
        const char* url;
        bool known;
        TDBDialect dialect;
        const char* target;
    } cases[] = {
        {"sqlite3:///tmp/a.db", true, TDBDialect::SQLite, "/tmp/a.db"},
        {"sqlite3://db=/tmp/a.db timeout=2", true, TDBDialect::SQLite, "db=/tmp/a.db timeout=2"},
        {"  /var/lib/ctb/suite.db ", true, TDBDialect::SQLite, "/var/lib/ctb/suite.db"},
        {"C:\\dados\\suite.db", true, TDBDialect::SQLite, "C:\\dados\\suite.db"},
        {"postgresql://ctb@db.local/suite", true, TDBDialect::PostgreSQL, "postgresql://ctb@db.local/suite"},
        {"postgresql: dbname=suite user=ctb", true, TDBDialect::PostgreSQL, "dbname=suite user=ctb"},
        {"mysql://x/y", false, TDBDialect::None, "mysql://x/y"},
    };
    for (const Case& c : cases) {
        TDBDialect d;
        std::string target;
        EXPECT_EQ(SplitDatabaseURL(c.url, d, target), c.known) << c.url;
        EXPECT_EQ(d, c.dialect) << c.url;
        EXPECT_EQ(target, c.target) << c.url;
    }
}

TEST(DatabaseURLTest, PostgreSQLURIsBecomeKeywordsSOCICanRead) {
    EXPECT_EQ(PgKeywordsFromURI("postgresql://ctb:s%40nha@db.local:5433/suite?connect_timeout=5"),
              "host=db.local port=5433 user=ctb password=s@nha dbname=suite connect_timeout=5");
    EXPECT_EQ(PgKeywordsFromURI("postgresql://[::1]:5432/suite"), "host=::1 port=5432 dbname=suite");
    EXPECT_EQ(PgKeywordsFromURI("postgres:///suite"), "dbname=suite");
    EXPECT_EQ(PgKeywordsFromURI("postgresql://u:it's@h/d"), "host=h user=u password='it\\'s' dbname=d");
    // Anything that would split into another keyword is refused, not passed on.
    for (const char* bad : {"postgresql://h/d?x", "postgresql://h/suite%20x", "postgresql://h/d%2",
                            "postgresql://u:a b@h/d", "postgresql://h/d?=1"})
        EXPECT_THROW(PgKeywordsFromURI(bad), EDatabaseError) << bad;
}

TEST(ConnectionTest, OpenFailuresArePortugueseErrorsAndCreateNothing) {
    const std::string missing = (std::filesystem::temp_directory_path() / "ctb_nao_existe.db").string();
    std::filesystem::remove(missing);
    TDBConnection c;
    try {
        c.Open("sqlite3://" + missing);
        FAIL() << "a missing database must not open";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("não encontrado"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(std::filesystem::exists(missing));

    EXPECT_THROW(c.Open("mysql://host/db"), EDatabaseError);
    EXPECT_THROW(c.Open(""), EDatabaseError);
    EXPECT_THROW(c.Session(), EDatabaseError);
    // Whether or not the PostgreSQL backend is linked, nothing listens there.
    EXPECT_THROW(c.Open("postgresql://ctb@127.0.0.1:1/suite?connect_timeout=2"), EDatabaseError);
    EXPECT_EQ(c.Dialect(), TDBDialect::None);
}

TEST(ConnectionTest, SharedConnectionReadsButRefusesWrites) {
    TTempDatabase db;
    TDBConnection& geral = dtmDBGeral();
    geral.Open(db.Path());
    EXPECT_EQ(geral.Dialect(), TDBDialect::SQLite);
    EXPECT_THROW(SelectToPacket(geral, "DELETE FROM EMPRESA", {}), EDatabaseError);
    EXPECT_THROW(geral.Session() << "UPDATE EMPRESA SET NMEMPRESA = 'x'", std::exception);
    const TDataPacket all = SelectToPacket(geral, "SELECT NMEMPRESA FROM EMPRESA", {});
    EXPECT_EQ(all.RecordCount(), 3u);
    EXPECT_EQ(all.Value(0, 0).AsString(), "Comercial Aurora Ltda");
    geral.Close();
}

TEST(ConnectionTest, PostgreSQLConnectionIsReadOnlyToo) {
    if (!PgTestServer()) GTEST_SKIP() << "CTB_TEST_PG not set";
    TTempDatabase db(TDBDialect::PostgreSQL);
    TDBConnection c;
    c.Open(db.URL());
    EXPECT_EQ(c.Dialect(), TDBDialect::PostgreSQL);
    EXPECT_THROW(SelectToPacket(c, "DELETE FROM EMPRESA", {}), EDatabaseError);
    const TDataPacket all = SelectToPacket(c, "SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA = :P", {{"p", "02"}});
    ASSERT_EQ(all.RecordCount(), 1u);
    EXPECT_EQ(all.Fields()[0].Name, "CDEMPRESA");  // PostgreSQL's lower-case name comes back upper
}

TEST(ConnectionTest, PathsWithBlanksOpen) {
    const auto dir = std::filesystem::temp_directory_path() / "ctb pasta com espaço";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "suite db.db").string();
    {
        TDBConnection w;
        w.Open(file, {.ReadOnly = false, .MustExist = false});
        w.Session() << "CREATE TABLE IF NOT EXISTS T (A TEXT)";
    }
    TDBConnection r;
    EXPECT_NO_THROW(r.Open("sqlite3://" + file));
    r.Close();
    std::filesystem::remove_all(dir);
}

TEST(TableRowsTest, BaselineSelectLimitsRowsAndRefusesNonIdentifiers) {
    TTempDatabase db;
    TDBConnection c;
    c.Open(db.Path());
    const TDataPacket two = SelectTableRows(c, "CENTCUST", 2);
    EXPECT_EQ(two.RecordCount(), 2u);
    ASSERT_EQ(two.Fields().size(), 2u);
    EXPECT_EQ(two.Fields()[1].Name, "NMCENTCUST");
    EXPECT_EQ(two.Fields()[1].DataType, TFieldType::ftString);
    EXPECT_EQ(SelectTableRows(c, "CENTCUST", 100).RecordCount(), 4u);
    for (const char* bad : {"CENTCUST; DROP TABLE EMPRESA", "CENTCUST C", "", "1T", "\"X\""})
        EXPECT_THROW(SelectTableRows(c, bad, 1), EDatabaseError) << bad;
}

}  // namespace
