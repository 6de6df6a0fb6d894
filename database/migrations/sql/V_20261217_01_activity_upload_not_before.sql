-- Until when the target's service asked to be left alone (a Retry-After), in
-- milliseconds since the epoch (UTC); NULL when it asked nothing.
ALTER TABLE activity_upload ADD COLUMN not_before INTEGER NULL;
