-- Per-account overrides of the server's quota settings (--quota-*). One row
-- per account that differs; a NULL column keeps the server's default.
-- storage_bytes counts the text of the account's records; exports_kept the
-- download addresses alive at once. Set by the operator, e.g.
--   INSERT INTO account_quotas (user_id, clients)
--     SELECT id, 500 FROM users WHERE email = 'someone@example.com';
CREATE TABLE account_quotas (
  user_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  clients BIGINT,
  projects BIGINT,
  transactions BIGINT,
  logs BIGINT,
  suggestions BIGINT,
  suggestions_per_day BIGINT,
  note_chars BIGINT,
  text_chars BIGINT,
  exports_kept BIGINT,
  storage_bytes BIGINT
);

-- The quota checks count an account's suggestions (of the last day) and exports.
CREATE INDEX feature_suggestions_user ON feature_suggestions(user_id, created_at);
CREATE INDEX exports_user ON exports(user_id, expires_at);

-- The order exports were made in (microseconds), so that a new export beyond
-- exports_kept ends the oldest one even when several share a second.
ALTER TABLE exports ADD COLUMN created_us BIGINT NOT NULL DEFAULT 0;

-- The running total of the bytes an account's records take (see
-- AccountQuota); NULL means "count afresh at the next write".
ALTER TABLE users ADD COLUMN stored_bytes BIGINT;
