#include "core/sql.h"
#include "security/passwordoption.h"
#include "security/passwords.h"
#include "security/passwordscramble.h"
#include "support/test_database.h"

namespace qv::test {
namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(Scramble, KnownAnswersOfBothScrambles) {
    // 'a' = 0x61, 'b' = 0x62; the start key's high byte is 0xFF.
    EXPECT_EQ(Scramble("ab"), bytes({0x9E, 0x9D}));
    // Second byte: key = (0xFF5B + 0x9E) * 0x6C1D + 0x3A97 = 0x45CC (16 bits), 0x62 ^ 0x45 = 0x27.
    EXPECT_EQ(ChainScramble("ab"), bytes({0x9E, 0x27}));
    // GBK: 中 = D6 D0.
    EXPECT_EQ(Scramble(ansiBytes("中")), bytes({0x29, 0x2F}));
}

TEST(Scramble, OneCharacterIsTheSameInBothAndScrambleUndoesItself) {
    for (const char* text : {"x", "7", "中文密码", "Pass word 1"}) {
        const QByteArray b = ansiBytes(QString::fromUtf8(text));
        EXPECT_EQ(Scramble(Scramble(b)), b) << text;
        EXPECT_EQ(ChainScramble(b).size(), b.size()) << text;
        EXPECT_EQ(ChainScramble(b).left(1), Scramble(b).left(1)) << text;
    }
    EXPECT_EQ(ScrambleText("x"), ChainScrambleText("x"));
    EXPECT_NE(ScrambleText("xy"), ChainScrambleText("xy"));
    // No NUL byte from Scramble, so the form fits a text column of either engine.
    for (int b = 1; b <= 0xFE; ++b)
        EXPECT_NE(Scramble(bytes({b}))[0], '\0') << b;
}

TEST(Scramble, AnsiLengthCountsGbkBytes) {
    const struct {
        QString text;
        qsizetype length;
    } cases[] = {
        {QString(20, u'a'), 20},  {QString(10, u'中'), 20},
        {QString(11, u'中'), 22}, {QStringLiteral("ab中"), 4},
        {QStringLiteral("😀"), 1}, // not in GBK: one '?'
        {QString(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ansiLength(c.text), c.length) << c.text.toStdString();
}

TEST(PassWordOption, EachFormSetsTheOtherAndBlankSetsBoth) {
    PassWordOption option;
    option.setUseEncrypt(true);
    option.setDecryptPassWord("abc");
    EXPECT_EQ(option.EncryptPassWord(), ScrambleText("abc"));
    option.setEncryptPassWord(ScrambleText("密码12"));
    EXPECT_EQ(option.DecryptPassWord(), "密码12");
    option.setDecryptPassWord("   ");
    EXPECT_EQ(option.DecryptPassWord(), "   ");
    EXPECT_EQ(option.EncryptPassWord(), "   ");

    PassWordOption plain; // UseEncrypt off: the other form is left alone
    plain.setDecryptPassWord("abc");
    EXPECT_EQ(plain.EncryptPassWord(), "");
}

TEST(CheckPassword, StoredFormsAndWhatMatchesThem) {
    const QString hashOfAbc = hashPassword("abc");
    const QString hashOfSpaces = hashPassword("   ");
    const struct {
        QString stored;
        QString typed;
        bool matches;
        bool upgrade;
    } cases[] = {
        {"", "", true, false},     // no password, and it stays so
        {"", "   ", false, false}, // spaces are compared as typed
        {"", "abc", false, false},
        {"   ", "   ", true, true}, // an earlier password of spaces
        {"   ", "", false, false},
        {ScrambleText("abc"), "abc", true, true},
        {ChainScrambleText("abc"), "abc", true, true},
        {ScrambleText("abc"), "ABC", false, false},
        {ChainScrambleText("密码"), "密码", true, true},
        {"abc", "abc", false, false}, // a non-blank password is never kept plain
        {hashOfAbc, "abc", true, false},
        {hashOfAbc, "abc ", false, false},
        {hashOfAbc, "", false, false},
        {hashOfSpaces, "   ", true, false},
    };
    for (const auto& c : cases) {
        const PasswordCheck check = checkPassword(c.stored, c.typed);
        EXPECT_EQ(check.matches, c.matches)
            << c.stored.toStdString() << " / '" << c.typed.toStdString() << "'";
        EXPECT_EQ(check.needsUpgrade, c.upgrade)
            << c.stored.toStdString() << " / '" << c.typed.toStdString() << "'";
    }
}

TEST(CheckPassword, HashesAreSaltedAndBlankStoresNothing) {
    const QString first = storedFormOf("secret");
    EXPECT_TRUE(isPasswordHash(first));
    EXPECT_NE(first, storedFormOf("secret"));
    EXPECT_FALSE(first.contains("secret"));
    EXPECT_EQ(storedFormOf(""), "");
    EXPECT_EQ(storedFormOf("   "), "");
}

// The scrambled bytes of an older program's passwords (control characters
// among them) survive the text column of both engines unchanged. They are
// written here as that program wrote them: the program itself never writes
// control characters (its own statements drop them from bound text).
class ScrambledColumnTest : public EngineTest {};

TEST_P(ScrambledColumnTest, ScrambledFormsRoundTripThroughPsword) {
    const QString forms[] = {ScrambleText("abc"), ChainScrambleText("密码ab12"),
                             ChainScrambleText("~`'\"\\%_")};
    int n = 0;
    for (const QString& form : forms) {
        const QString id = QStringLiteral("900%1").arg(++n);
        QSqlQuery legacy(db());
        ASSERT_TRUE(legacy.prepare("INSERT INTO Users (UserId, User_name, PSWord) VALUES (:id, 'x', :pw)"));
        legacy.bindValue(":id", id);
        legacy.bindValue(":pw", form);
        ASSERT_TRUE(legacy.exec());
        EXPECT_EQ(sqlScalar(db(), "SELECT PSWord FROM Users WHERE UserId = :id", {{"id", id}}).toString(),
                  form);
    }
}

QV_INSTANTIATE_FOR_ENGINES(ScrambledColumnTest);

} // namespace
} // namespace qv::test
