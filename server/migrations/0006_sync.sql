-- What a client working without the service needs to catch up afterwards.
--
-- Every client, project, transaction and work log carries the revision of
-- the write that last created or changed it: the user's data_revision as
-- that write raised it. A deletion leaves a tombstone with the revision of
-- the deleting write, for each row it removed (cascades included), so that
-- "what changed since revision N" is a range read of these columns.
--
-- Rows made before this migration get their own id as their revision (ids
-- are never reused, so one user's rows of one kind never share one), and
-- every user's counter is moved past all of them. A first read of the
-- changes of a migrated account then comes in pages like any other instead
-- of one revision holding the whole account.
ALTER TABLE clients ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE projects ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE transactions ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE logs ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
UPDATE clients SET revision = id;
UPDATE projects SET revision = id;
UPDATE transactions SET revision = id;
UPDATE logs SET revision = id;
UPDATE users SET data_revision = data_revision + 1
  + COALESCE((SELECT MAX(c.id) FROM clients c WHERE c.user_id = users.id), 0)
  + COALESCE((SELECT MAX(p.id) FROM projects p WHERE p.user_id = users.id), 0)
  + COALESCE((SELECT MAX(t.id) FROM transactions t WHERE t.user_id = users.id), 0)
  + COALESCE((SELECT MAX(l.id) FROM logs l WHERE l.user_id = users.id), 0);
CREATE INDEX clients_revision ON clients(user_id, revision);
CREATE INDEX projects_revision ON projects(user_id, revision);
CREATE INDEX transactions_revision ON transactions(user_id, revision);
CREATE INDEX logs_revision ON logs(user_id, revision);

-- kind: 'client', 'project', 'transaction' or 'log'. deleted_at (Unix
-- seconds) dates the row for pruning.
CREATE TABLE tombstones (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  record_id BIGINT NOT NULL,
  revision BIGINT NOT NULL,
  deleted_at BIGINT NOT NULL
);
CREATE INDEX tombstones_revision ON tombstones(user_id, revision);
CREATE INDEX tombstones_age ON tombstones(deleted_at);

-- The id a client made for a creation (a UUID, lower case), kept with what
-- it created so that the same creation sent again answers that record
-- instead of making a second one. The key is the client's, so it is unique
-- per user only.
CREATE TABLE idempotency_keys (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  idempotency_key TEXT NOT NULL,
  kind TEXT NOT NULL,
  record_id BIGINT NOT NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, idempotency_key)
);
CREATE INDEX idempotency_keys_age ON idempotency_keys(created_at);

-- The newest revision among the user's pruned tombstones: a client that
-- last caught up before it may have missed a deletion and must start over.
ALTER TABLE users ADD COLUMN pruned_revision BIGINT NOT NULL DEFAULT 0;
