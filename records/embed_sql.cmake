# Writes OUTPUT, a C++ file with the migrations of both dialects as string
# literals, from the files NNNN_name.sql in SOURCE/sqlite and SOURCE/postgresql
# (numbered from 1, in order). Run by the build whenever a file changes.
function(vlk_records_dialect dialect out)
  file(GLOB files "${SOURCE}/${dialect}/*.sql")
  list(SORT files)
  set(text "")
  foreach(f IN LISTS files)
    get_filename_component(name ${f} NAME)
    string(REGEX MATCH "^[0-9]+" number "${name}")
    math(EXPR number "${number}")
    file(READ ${f} sql)
    string(APPEND text "    {${number}, R\"vlksql(${sql})vlksql\"},\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

vlk_records_dialect(sqlite sqlite_migrations)
vlk_records_dialect(postgresql postgres_migrations)
file(WRITE ${OUTPUT}.tmp
"// Generated from records/sql/ by records/embed_sql.cmake.
#include \"sql_connection.h\"

namespace records::sql {
namespace {
constexpr Migration kSqlite[] = {
${sqlite_migrations}};
constexpr Migration kPostgres[] = {
${postgres_migrations}};
}  // namespace

std::span<const Migration> Migrations(Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return kSqlite;
    return kPostgres;
}

}  // namespace records::sql
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
