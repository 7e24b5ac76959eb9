-- A counter per user that every write of the user's records raises in the
-- same transaction. The session check reads it with the token, and a list
-- answer kept in memory is only reused while the counter is unchanged, so a
-- list read after a write (on any instance sharing this database) is never
-- an old one.
ALTER TABLE users ADD COLUMN data_revision BIGINT NOT NULL DEFAULT 0;
