-- How each project's time is billed, and the work logs whose billable choice
-- differs from their project's default. Both live beside the records they
-- describe instead of in new columns, so the JSON of projects and logs stays
-- as older clients read it. A row exists only once the user set it: no row
-- means "every minute, billable" for a project and "as the project says" for
-- a log. Rows go with their project or log (and the account).
-- Booleans are 0 or 1, which SQLite and PostgreSQL store alike.

CREATE TABLE project_billing (
  project_id BIGINT PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  rounding_mode TEXT NOT NULL CHECK (rounding_mode IN ('none', 'up', 'nearest', 'down')),
  rounding_minutes BIGINT NOT NULL CHECK (rounding_minutes IN (1, 5, 6, 10, 15, 30, 60)),
  rounding_scope TEXT NOT NULL CHECK (rounding_scope IN ('entry', 'total')),
  billable_default BIGINT NOT NULL CHECK (billable_default IN (0, 1))
);
CREATE INDEX project_billing_user ON project_billing(user_id);

CREATE TABLE log_billing (
  log_id BIGINT PRIMARY KEY REFERENCES logs(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  billable BIGINT NOT NULL CHECK (billable IN (0, 1))
);
CREATE INDEX log_billing_user ON log_billing(user_id);
