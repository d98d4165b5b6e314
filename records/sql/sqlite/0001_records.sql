-- The records of relay operations (SQLite). Texts are stored byte for byte
-- as given; blocks are the relay's 16 bytes, the trip record its 10.
CREATE TABLE records (
    id             TEXT PRIMARY KEY NOT NULL,
    taken_utc_ms   INTEGER NOT NULL,
    utc_offset_s   INTEGER NOT NULL,
    user_name      TEXT NOT NULL,
    host           TEXT NOT NULL,
    port           TEXT NOT NULL,
    library        TEXT NOT NULL,
    device_label   TEXT NOT NULL,
    device_version INTEGER NOT NULL,
    hardware_type  INTEGER NOT NULL,
    operation      TEXT NOT NULL,
    as_found       BLOB,
    written        BLOB,
    as_left        BLOB,
    trip_values    BLOB,
    result         TEXT NOT NULL,
    message        TEXT NOT NULL,
    bay            TEXT NOT NULL DEFAULT '',
    note           TEXT NOT NULL DEFAULT '',
    file           TEXT NOT NULL DEFAULT ''
);
CREATE INDEX records_by_time ON records (taken_utc_ms DESC, id DESC);
CREATE INDEX records_by_bay ON records (bay, taken_utc_ms DESC);
CREATE INDEX records_by_user ON records (user_name, taken_utc_ms DESC);
