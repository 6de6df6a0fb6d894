-- Failed upload sessions per activity and target.
ALTER TABLE activity_upload ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
