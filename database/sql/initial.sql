-- Runs at every start: the table that records which migration scripts ran.
CREATE TABLE IF NOT EXISTS migration (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    installed_on DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    filename TEXT NOT NULL UNIQUE,
    success TINYINT NOT NULL
);
