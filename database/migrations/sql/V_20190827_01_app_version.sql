-- One row (id 1): the version of the application that last wrote it.
CREATE TABLE app_version (
    id INTEGER PRIMARY KEY,
    version TEXT NOT NULL,
    build_datetime datetime NOT NULL,
    last_updated datetime default current_timestamp
);
