-- GetSplitOfIndex(string, split, index): the index-th piece (from 1) of the string, trimmed of blanks
-- at both ends, cut at each split; an index of 1 or less (or none) gives the first piece, one beyond
-- the last piece the last piece. The server registers the same on every SQLite connection
-- (appserver/procedures/recordpage.cpp).
create or replace function GetSplitOfIndex(p_string text, p_split text, p_index integer) returns text
language plpgsql immutable as $$
declare
    t text := btrim(coalesce(p_string, ''), ' ');
    pieces text[];
    i integer := greatest(coalesce(p_index, 1), 1);
begin
    if t = '' or coalesce(p_split, '') = '' then
        return t;
    end if;
    pieces := string_to_array(t, p_split);
    return pieces[least(i, array_length(pieces, 1))];
end $$;
