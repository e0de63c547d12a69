-- GetSplitLength(string, split): the number of pieces of the string trimmed of blanks at both ends,
-- 1 plus the splits that have at least one character after them. The server registers the same on
-- every SQLite connection (appserver/procedures/recordpage.cpp).
create or replace function GetSplitLength(p_string text, p_split text) returns integer
language plpgsql immutable as $$
declare
    t text := btrim(coalesce(p_string, ''), ' ');
    pieces text[];
    n integer;
begin
    if t = '' or coalesce(p_split, '') = '' then
        return 1;
    end if;
    pieces := string_to_array(t, p_split);
    n := array_length(pieces, 1);
    -- A split at the very end opens no piece.
    if n > 1 and pieces[n] = '' then
        n := n - 1;
    end if;
    return n;
end $$;
