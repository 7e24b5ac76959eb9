-- Mail waits here until a sender hands it to the mail server, so that no
-- request waits for SMTP and any instance can deliver what another queued.
-- A row is deleted once delivered, given up or past expires_at (a reset code
-- is worthless after ten minutes, and the body holds it in clear).
CREATE TABLE mail_queue (
  id {{id}},
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  attempts BIGINT NOT NULL DEFAULT 0,
  next_attempt_at BIGINT NOT NULL,
  locked_until BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX mail_queue_due ON mail_queue(next_attempt_at);

-- Failed sign-ins and wrong reset codes per account, so that the limits hold
-- across instances and restarts. kind: 'login' or 'reset'.
CREATE TABLE account_failures (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  address TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX account_failures_user ON account_failures(user_id, kind, at);

-- Addresses an account has signed in from with its password. Failures from
-- them are counted apart, so an attack from elsewhere does not lock the owner out.
CREATE TABLE account_addresses (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  address TEXT NOT NULL,
  last_seen BIGINT NOT NULL,
  PRIMARY KEY (user_id, address)
);

-- An export lives no longer than the sign-in that made it: signing out or
-- changing the password ends its download address.
ALTER TABLE exports ADD COLUMN session_hash TEXT REFERENCES sessions(token_hash) ON DELETE CASCADE;
CREATE INDEX exports_session ON exports(session_hash);
