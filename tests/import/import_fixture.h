#pragma once

#include "core/sql.h"
#include "import/importcheck.h"
#include "import/importtemplate.h"
#include "import/importwriter.h"
#include "support/test_database.h"

#include <QTemporaryDir>

namespace qv::test {

// An import test on a database with two units (个, 把), two warehouses
// (0001 主仓库, 0002 门市) and the category 0001 五金 with 0002 手动工具
// below it, its closure rows built.
class ImportTest : public EngineTest {
protected:
    void SetUp() override;

    // A workbook in the test's folder; numbers in the cells are written as numbers.
    QString xlsx(const QString& name, const QStringList& header, const QList<QStringList>& rows,
                 const QList<int>& textColumns = {});
    QString textFile(const QString& name, const QByteArray& content);
    import::ImportPlan plan(import::ImportKind kind, const QString& path, bool updateExisting = false);
    import::ImportResult write(const import::ImportPlan& plan, const import::Progress& progress = {});

    int count(const QString& table, const QString& where = "1 = 1");
    QString text(const QString& sql, const SqlParams& params = {});
    // Every row of a table as text, in key order: what "nothing changed" compares.
    QStringList dump(const QString& table, const QString& key);

    QTemporaryDir files;
};

// "列名：原因" of every problem of the plan, "第N行 " first.
QStringList problemsOf(const import::ImportPlan& plan);

QString fixturePath(const QString& name);

} // namespace qv::test
