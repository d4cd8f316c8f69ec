"""A decoration suit's record and configuration, shared by the packaged suits and the served one."""

import room


def add(s, items, packaged, records, configs, all_files, base_keys, picture):
    """Places the suit's items, stores its record, configuration and (empty) file list under its id
    and answers the record with the room's picture."""
    try:
        room.place_room(items, records)
    except room.PlacementError as e:
        raise SystemExit('suit %d: %s' % (s['id'], e))
    rec = {'id': s['id'], 'category_id': 10, 'description': s['name'], 'min_app_version': 0,
           'priority': s['priority'], 'recommendation': 0, 'mask': 0, 'packaged': packaged, 'type_id': None}
    conf = base_keys(rec)
    conf['decoration'] = items
    records[s['id']] = rec
    configs[s['id']] = conf
    all_files[s['id']] = {}
    return rec, room.render_room(items, records, picture, s['floor'], s['wall'])
