-- The records of relay operations (PostgreSQL), the same table as in
-- SQLite. Texts that come from users, files and relays are bytea, so that
-- they are kept byte for byte (also bytes that are no UTF-8).
CREATE TABLE records (
    id             TEXT PRIMARY KEY NOT NULL,
    taken_utc_ms   BIGINT NOT NULL,
    utc_offset_s   INTEGER NOT NULL,
    user_name      BYTEA NOT NULL,
    host           BYTEA NOT NULL,
    port           BYTEA NOT NULL,
    library        BYTEA NOT NULL,
    device_label   BYTEA NOT NULL,
    device_version INTEGER NOT NULL,
    hardware_type  INTEGER NOT NULL,
    operation      TEXT NOT NULL,
    as_found       BYTEA,
    written        BYTEA,
    as_left        BYTEA,
    trip_values    BYTEA,
    result         TEXT NOT NULL,
    message        BYTEA NOT NULL,
    bay            BYTEA NOT NULL DEFAULT ''::bytea,
    note           BYTEA NOT NULL DEFAULT ''::bytea,
    file           BYTEA NOT NULL DEFAULT ''::bytea
);
CREATE INDEX records_by_time ON records (taken_utc_ms DESC, id DESC);
-- A hash index: a bay name may be longer than a b-tree entry can be.
CREATE INDEX records_by_bay ON records USING hash (bay);
CREATE INDEX records_by_user ON records (user_name, taken_utc_ms DESC);
