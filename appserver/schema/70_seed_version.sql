-- The schema version that the upgrade steps record; empty in the base schema.
insert into cssz (bh, mc, memo, bz) values ('DB', '', null, null);
