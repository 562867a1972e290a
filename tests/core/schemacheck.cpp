// Reads schema files the way the program does and prints what it found or
// the first error, so a schema file can be checked while it is written.
#include "dberror.h"
#include "schema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Catalog c;
    try {
        for (int i = 1; i < argc; ++i) {
            QFile f(QString::fromLocal8Bit(argv[i]));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 2;
            }
            Schema::parse(QString::fromUtf8(f.readAll()), f.fileName(), c);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    for (const TableDef* t : c.tables())
        std::printf("%s%s: %lld columns, key %s, %lld indexes\n", t->isView ? "view " : "", qPrintable(t->name),
                    static_cast<long long>(t->columns.size()), qPrintable(t->key.isEmpty() ? QStringLiteral("-") : t->key),
                    static_cast<long long>(t->indexes.size()));
    return 0;
}
