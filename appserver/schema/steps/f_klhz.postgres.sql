-- The head office's daily counting functions (the server registers the same on every SQLite
-- connection: appserver/procedures/trafficfunctions.cpp). Each takes the dealer number (empty or
-- blank: every dealer), the year "yyyy", the month "mm" and, the daily ones, the day (0 to 99,
-- matched as two digits); anything else is refused with "统计年月或天数无效".

-- The date prefix counted over: "yyyymm", or "yyyymmdd" for a day.
create or replace function klhz_period(p_nd varchar, p_yf varchar, p_day varchar, p_daily boolean)
returns varchar language plpgsql immutable as $$
declare
    nd varchar := btrim(coalesce(p_nd, ''));
    yf varchar := btrim(coalesce(p_yf, ''));
    dd varchar := btrim(coalesce(p_day, ''));
    d integer;
begin
    if p_daily then
        if dd !~ '^[+-]?0*[0-9]{1,9}$' then
            raise exception '统计年月或天数无效';
        end if;
        d := dd::integer;
        if d < 0 or d > 99 then
            raise exception '统计年月或天数无效';
        end if;
        dd := lpad(d::varchar, 2, '0');
    else
        dd := '';
    end if;
    if length(nd) <> 4 or length(yf) <> 2 then
        raise exception '统计年月或天数无效';
    end if;
    return nd || yf || dd;
end $$;

create or replace function klhz_archives(p_jxsh varchar, p_prefix varchar) returns integer
language sql stable as $$
    select count(*)::integer from khda
    where substr(jdrq, 1, length(p_prefix)) = p_prefix
      and (btrim(coalesce(p_jxsh, '')) = '' or rtrim(jxsh) = btrim(p_jxsh)) $$;

create or replace function klhz_prospects(p_jxsh varchar, p_prefix varchar) returns integer
language sql stable as $$
    select count(*)::integer from jxs_gkjd
    where substr(jqrq, 1, length(p_prefix)) = p_prefix
      and (btrim(coalesce(p_jxsh, '')) = '' or rtrim(jxsh) = btrim(p_jxsh)) $$;

-- Archives × 100 / prospects, cut to a whole number; 0 without prospects.
create or replace function klhz_rate(p_jxsh varchar, p_prefix varchar) returns integer
language sql stable as $$
    select case when p = 0 then 0 else a * 100 / p end
    from (select klhz_archives(p_jxsh, p_prefix) as a, klhz_prospects(p_jxsh, p_prefix) as p) c $$;

create or replace function f_klhz_xl(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day varchar)
returns integer language sql stable as
$$ select klhz_archives(p_jxsh, klhz_period(p_nd, p_yf, p_day, true)) $$;

create or replace function f_klhz_xl_hj(p_jxsh varchar, p_nd varchar, p_yf varchar)
returns integer language sql stable as
$$ select klhz_archives(p_jxsh, klhz_period(p_nd, p_yf, null, false)) $$;

create or replace function f_klhz_lcs(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day varchar)
returns integer language sql stable as
$$ select klhz_prospects(p_jxsh, klhz_period(p_nd, p_yf, p_day, true)) $$;

create or replace function f_klhz_lcs_hj(p_jxsh varchar, p_nd varchar, p_yf varchar)
returns integer language sql stable as
$$ select klhz_prospects(p_jxsh, klhz_period(p_nd, p_yf, null, false)) $$;

create or replace function f_klhz_cjl(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day varchar)
returns integer language sql stable as
$$ select klhz_rate(p_jxsh, klhz_period(p_nd, p_yf, p_day, true)) $$;

create or replace function f_klhz_cjl_hj(p_jxsh varchar, p_nd varchar, p_yf varchar)
returns integer language sql stable as
$$ select klhz_rate(p_jxsh, klhz_period(p_nd, p_yf, null, false)) $$;

-- The day given as a number, as the monthly reports pass their day counter.
create or replace function f_klhz_xl(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day bigint)
returns integer language sql stable as $$ select f_klhz_xl(p_jxsh, p_nd, p_yf, p_day::varchar) $$;

create or replace function f_klhz_lcs(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day bigint)
returns integer language sql stable as $$ select f_klhz_lcs(p_jxsh, p_nd, p_yf, p_day::varchar) $$;

create or replace function f_klhz_cjl(p_jxsh varchar, p_nd varchar, p_yf varchar, p_day bigint)
returns integer language sql stable as $$ select f_klhz_cjl(p_jxsh, p_nd, p_yf, p_day::varchar) $$;
